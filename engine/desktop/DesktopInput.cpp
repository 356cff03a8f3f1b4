/*
 * Turns SDL events into the engine's input events and feeds them to the InputState. The left mouse
 * button and a single finger share one pointer, whose position is in drawable pixels counted from
 * the bottom left. SetSizes supplies the scale for that, so it has to follow every change of
 * window size.
 */
#include "engine/desktop/DesktopInput.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>

#include "engine/core/Input.h"

namespace engine {

// Sizes are raised to at least 1 because the window sizes are divisors below.
void DesktopInput::SetSizes(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight) {
    windowW_ = std::max(windowWidth, 1);
    windowH_ = std::max(windowHeight, 1);
    pixelW_ = std::max(pixelWidth, 1);
    pixelH_ = std::max(pixelHeight, 1);
}

// In a 540 point window with a 1080 pixel drawable, x = 270 becomes 540.
float DesktopInput::ToScreenX(float x) const {
    return x * pixelW_ / windowW_;
}

// With 960 points over 1920 pixels, y = 959 gives 0 and y = 0 gives 1918.
float DesktopInput::ToScreenY(float y) const {
    // Window rows run top down from 0; screen rows bottom up, the bottom row being 0.
    return (windowH_ - 1 - y) * pixelH_ / windowH_;
}

// Maps SDL's key names to the engine's: "Left" becomes "LeftArrow", "7" becomes "Alpha7". A null
// or empty name comes back empty, which Handle drops.
std::string DesktopInput::KeyName(const char* sdlName) {
    std::string n = sdlName ? sdlName : "";
    if (n == "Left" || n == "Right" || n == "Up" || n == "Down") return n + "Arrow";
    if (n.size() == 1 && std::isdigit(static_cast<unsigned char>(n[0]))) return "Alpha" + n;
    if (n.size() == 1)
        return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(n[0]))));
    if (n == "Left Shift" || n == "Right Shift" || n == "Left Ctrl" || n == "Right Ctrl" || n == "Left Alt" ||
        n == "Right Alt") {
        // "Left Ctrl" splits into "Left" and "Ctrl" and returns as "LeftControl".
        auto space = n.find(' ');
        std::string mod = n.substr(space + 1);
        if (mod == "Ctrl") mod = "Control";
        return n.substr(0, space) + mod;
    }
    // Other names just lose their spaces, as in "Keypad 1" to "Keypad1".
    n.erase(std::remove(n.begin(), n.end(), ' '), n.end());
    return n;
}

bool DesktopInput::Handle(const SDL_Event& e, InputState& input) {
    InputEvent ev;
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // SDL also reports touches as mouse events; accepting those would press the pointer
            // twice for one tap.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
            ev.type =
                e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Type::PointerDown : InputEvent::Type::PointerUp;
            ev.position = {ToScreenX(static_cast<float>(e.button.x)),
                           ToScreenY(static_cast<float>(e.button.y))};
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || fingerDown_) return false;
            ev.type = InputEvent::Type::PointerMove;
            ev.position = {ToScreenX(static_cast<float>(e.motion.x)),
                           ToScreenY(static_cast<float>(e.motion.y))};
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Touch coordinates are fractions of the window.
            if (e.type == SDL_FINGERDOWN) {
                // The first finger owns the pointer until it lifts; other fingers are ignored,
                // including their release.
                if (fingerDown_) return false;
                fingerDown_ = true;
                finger_ = e.tfinger.fingerId;
                ev.type = InputEvent::Type::PointerDown;
            } else {
                if (!fingerDown_ || e.tfinger.fingerId != finger_) return false;
                ev.type =
                    e.type == SDL_FINGERUP ? InputEvent::Type::PointerUp : InputEvent::Type::PointerMove;
                if (e.type == SDL_FINGERUP) fingerDown_ = false;
            }
            ev.position = {e.tfinger.x * pixelW_, (1 - e.tfinger.y) * pixelH_};
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // A held key counts as handled but feeds nothing, so it yields one KeyDown.
            if (e.key.repeat) return true;
            ev.type = e.type == SDL_KEYDOWN ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp;
            ev.key = KeyName(SDL_GetKeyName(e.key.keysym.sym));
            if (ev.key.empty()) return false;
            break;
        case SDL_TEXTINPUT:
            ev.type = InputEvent::Type::Text;
            ev.key = e.text.text;
            break;
        default:
            return false;
    }
    input.Feed(ev);
    return true;
}

}  // namespace engine
