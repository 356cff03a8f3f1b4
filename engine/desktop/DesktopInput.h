#pragma once
// Turns the window's SDL events into the engine's input: the left mouse button and the
// first finger as pointer 0 (window points to screen pixels, origin bottom left), keys
// by the engine's key names, typed (and IME-composed) text to the focused input field.

#include <cstdint>
#include <string>

union SDL_Event;

namespace engine {

class InputState;

class DesktopInput {
public:
    // The window's size in points and its drawable (screen) size in pixels.
    void SetSizes(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight);
    // True when the event was input and went to `input`.
    bool Handle(const SDL_Event& e, InputState& input);

    // SDL key name ("Left", "Keypad Enter") to the engine's ("LeftArrow", "KeypadEnter").
    static std::string KeyName(const char* sdlName);

private:
    float ToScreenX(float windowX) const;
    float ToScreenY(float windowY) const;

    int windowW_ = 1, windowH_ = 1, pixelW_ = 1, pixelH_ = 1;
    bool fingerDown_ = false;
    std::int64_t finger_ = 0;
};

}  // namespace engine
