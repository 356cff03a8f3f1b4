#pragma once
// The ears of the scene, and the master controls of the runtime's sound: a volume over
// every source and a pause of everything sounding.

#include "engine/core/Behaviour.h"

namespace engine {

class AudioListener : public Behaviour {
    VESKO_TYPE(AudioListener, Behaviour)
public:
    // 0..1, for the current runtime.
    static float& volume();
    static bool& pause();
};

}  // namespace engine
