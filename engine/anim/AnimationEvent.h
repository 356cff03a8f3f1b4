#pragma once
// A call a clip makes at a moment of its timeline: a method name sent to the
// animator's object (SendMessage) with its argument, also handed to C++ listeners.

#include <string>

namespace engine {

struct AnimationEvent {
    float time = 0;  // seconds into the clip
    std::string functionName;
    std::string stringParameter;
    float floatParameter = 0;
    int intParameter = 0;
    // The text SendMessage passes: whichever parameter the data gave (string, then
    // int, then float); empty for none.
    std::string argument;
    std::string stateName;  // the state whose clip fired it (filled in when fired)
};

}  // namespace engine
