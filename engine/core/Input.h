#pragma once
// Pointer and keyboard input of the current frame. Front ends (the desktop window, a
// headless script, a test) feed events; the frame's input phase applies them.

#include <deque>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/MathTypes.h"

namespace engine {

// Keys by name as the engine this emulates spells them ("Space", "Escape", "A", "Return", "Mouse0").
using KeyCode = std::string;

struct InputEvent {
    enum class Type { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp, Text };
    Type type = Type::PointerMove;
    Vector2 position;  // screen pixels, origin bottom left
    KeyCode key;       // key events; the typed text for Text
    double time = 0;   // scripted events: seconds since start; fed events: ignored
};

// Timed input for headless runs: one event per line,
//   <seconds> down|move|up <x> <y>
//   <seconds> key <name> down|up
//   <seconds> text <characters...>
// '#' starts a comment. Throws std::runtime_error naming the file and line on bad input.
std::vector<InputEvent> ParseInputScript(const std::string& text, const std::string& fileLabel);

class InputState {
public:
    // Queued now, applied at the next input phase.
    void Feed(InputEvent e);
    // Scripted events, applied when the run's time reaches theirs.
    void AddScript(std::vector<InputEvent> events);
    // The frame's input phase: clears last frame's edges, applies due events.
    void BeginFrame(double now);

    bool pointerDown() const { return down_; }
    bool pointerHeld() const { return held_; }
    bool pointerUp() const { return up_; }
    Vector2 pointerPosition() const { return position_; }
    Vector2 pointerDelta() const { return delta_; }
    bool KeyDown(const KeyCode& k) const { return keysDown_.count(k) > 0; }
    bool KeyHeld(const KeyCode& k) const { return keysHeld_.count(k) > 0; }
    bool KeyUp(const KeyCode& k) const { return keysUp_.count(k) > 0; }
    const std::string& inputString() const { return text_; }
    bool pendingScript() const { return !script_.empty(); }

    // Told of every event as the input phase applies it, in order: what a recorder keeps.
    void SetObserver(std::function<void(const InputEvent&)> observer) { observer_ = std::move(observer); }
    // A replay's input: from now on fed and scripted events are dropped, and only what
    // Replay hands over is applied, at the next input phase, in the order given.
    void LockToReplay() {
        replayOnly_ = true;
        queue_.clear();
        script_.clear();
    }
    void Replay(const InputEvent& e) { replay_.push_back(e); }
    // While something full-screen of the platform's own (an advert) lies over the game, the
    // game's reads through Input:: see no pointer, keys or text; the UI's event system still
    // gets the pointer, so the covering layer's own controls answer. Counted: each capture
    // is released once.
    void Capture() { ++captures_; }
    void Release() {
        if (captures_ > 0) --captures_;
    }
    bool captured() const { return captures_ > 0; }

private:
    void Apply(const InputEvent& e);
    std::vector<InputEvent> queue_;
    std::deque<InputEvent> script_;
    std::vector<InputEvent> replay_;
    std::function<void(const InputEvent&)> observer_;
    bool replayOnly_ = false;
    bool down_ = false, held_ = false, up_ = false;
    Vector2 position_, lastPosition_, delta_;
    std::set<KeyCode> keysDown_, keysHeld_, keysUp_;
    std::string text_;
    int captures_ = 0;
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };
struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

// Pointer 0 is the mouse or the first touch.
namespace Input {
bool GetMouseButtonDown(int button);
bool GetMouseButton(int button);
bool GetMouseButtonUp(int button);
Vector3 mousePosition();
int touchCount();
Touch GetTouch(int index);
bool GetKeyDown(const KeyCode& key);
bool GetKey(const KeyCode& key);
bool GetKeyUp(const KeyCode& key);
std::string inputString();
}  // namespace Input

}  // namespace engine
