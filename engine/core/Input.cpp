#include "engine/core/Input.h"

#include <sstream>
#include <stdexcept>

#include "engine/core/Runtime.h"

namespace engine {

std::vector<InputEvent> ParseInputScript(const std::string& text, const std::string& fileLabel) {
    std::vector<InputEvent> out;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    // Captures lineNo by reference, so the message names the line being read when it throws.
    auto fail = [&](const std::string& why) {
        throw std::runtime_error(fileLabel + ":" + std::to_string(lineNo) + ": " + why);
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream ls(line);
        std::string first;
        if (!(ls >> first)) continue;
        InputEvent e;
        // stod reports bad or out-of-range numbers with exceptions derived from logic_error,
        // caught below; fail throws a runtime_error, which passes that catch untouched. The used
        // count rejects trailing characters: for "1.5s" it is 3 while the size is 4.
        try {
            size_t used = 0;
            e.time = std::stod(first, &used);
            if (used != first.size() || e.time < 0) fail("bad time '" + first + "'");
        } catch (const std::logic_error&) {
            fail("bad time '" + first + "'");
        }
        std::string kind;
        if (!(ls >> kind)) fail("missing event kind");
        if (kind == "down" || kind == "move" || kind == "up") {
            e.type = kind == "down" ? InputEvent::Type::PointerDown
                     : kind == "up" ? InputEvent::Type::PointerUp
                                    : InputEvent::Type::PointerMove;
            if (!(ls >> e.position.x >> e.position.y)) fail("expected '<x> <y>' after '" + kind + "'");
        } else if (kind == "key") {
            std::string edge;
            if (!(ls >> e.key >> edge) || (edge != "down" && edge != "up"))
                fail("expected 'key <name> down|up'");
            e.type = edge == "down" ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp;
        } else if (kind == "text") {
            e.type = InputEvent::Type::Text;
            // Skips the blanks after the word and keeps the rest of the line, inner spaces
            // included. A '#' cannot be typed this way, as the line was already cut there.
            std::getline(ls >> std::ws, e.key);
        } else {
            fail("unknown event kind '" + kind + "'");
        }
        std::string extra;
        if (e.type != InputEvent::Type::Text && (ls >> extra)) fail("unexpected '" + extra + "'");
        // Equal times pass and keep their order in the text.
        if (!out.empty() && e.time < out.back().time) fail("events must be in time order");
        out.push_back(std::move(e));
    }
    return out;
}

void InputState::Feed(InputEvent e) {
    if (replayOnly_) return;
    queue_.push_back(std::move(e));
}

void InputState::AddScript(std::vector<InputEvent> events) {
    if (replayOnly_) return;
    for (auto& e : events) script_.push_back(std::move(e));
}

void InputState::Apply(const InputEvent& e) {
    using T = InputEvent::Type;
    if (observer_) observer_(e);
    switch (e.type) {
        case T::PointerDown:
            position_ = e.position;
            lastPosition_ = e.position;
            if (!held_) down_ = true;
            held_ = true;
            break;
        case T::PointerMove:
            position_ = e.position;
            break;
        case T::PointerUp:
            position_ = e.position;
            if (held_) up_ = true;
            held_ = false;
            break;
        case T::KeyDown:
            if (!keysHeld_.count(e.key)) keysDown_.insert(e.key);
            keysHeld_.insert(e.key);
            break;
        case T::KeyUp:
            if (keysHeld_.erase(e.key)) keysUp_.insert(e.key);
            break;
        case T::Text:
            text_ += e.key;
            break;
    }
}

void InputState::BeginFrame(double now) {
    down_ = up_ = false;
    keysDown_.clear();
    keysUp_.clear();
    text_.clear();
    lastPosition_ = position_;
    std::vector<InputEvent> q;
    q.swap(queue_);
    for (auto& e : q) Apply(e);
    if (!replay_.empty()) {
        q.clear();
        q.swap(replay_);
        for (auto& e : q) Apply(e);
    }
    while (!script_.empty() && script_.front().time <= now + 1e-9) {
        Apply(script_.front());
        script_.pop_front();
    }
    delta_ = position_ - lastPosition_;
}

namespace Input {
static InputState& I() {
    return Runtime::Current().input();
}
// What the game reads: nothing while the input is captured.
static const InputState& G() {
    static const InputState idle;
    const InputState& in = I();
    return in.captured() ? idle : in;
}
bool GetMouseButtonDown(int b) {
    return b == 0 && G().pointerDown();
}
bool GetMouseButton(int b) {
    return b == 0 && G().pointerHeld();
}
bool GetMouseButtonUp(int b) {
    return b == 0 && G().pointerUp();
}
Vector3 mousePosition() {
    return Vector3(G().pointerPosition());
}
int touchCount() {
    return G().pointerHeld() || G().pointerUp() ? 1 : 0;
}
Touch GetTouch(int index) {
    if (index != 0 || touchCount() == 0) throw std::out_of_range("Input.GetTouch: index out of bounds");
    Touch t;
    t.position = G().pointerPosition();
    t.deltaPosition = G().pointerDelta();
    t.phase = G().pointerDown()              ? TouchPhase::Began
              : G().pointerUp()              ? TouchPhase::Ended
              : t.deltaPosition == Vector2{} ? TouchPhase::Stationary
                                             : TouchPhase::Moved;
    return t;
}
bool GetKeyDown(const KeyCode& k) {
    return G().KeyDown(k);
}
bool GetKey(const KeyCode& k) {
    return G().KeyHeld(k);
}
bool GetKeyUp(const KeyCode& k) {
    return G().KeyUp(k);
}
std::string inputString() {
    return G().inputString();
}
}  // namespace Input

}  // namespace engine
