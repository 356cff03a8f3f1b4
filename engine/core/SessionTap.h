#pragma once
// What a recorder or a replay of the session (engine/replay) plugs into the runtime: it is
// told of each frame as it starts and ends, and of the application's focus, which a front
// end changes between frames. A replay answers with the recorded time step and focus, so
// that whatever runs the frames (the headless loop, the window) plays the record.

namespace engine {

class SessionTap {
public:
    virtual ~SessionTap() = default;
    // Frame `frame` (1 for the first) starts with `dt` of unscaled time; the answer is the
    // time step the frame runs with. Called before the clocks move and anything runs.
    virtual double BeginFrame(long frame, double dt) = 0;
    // Frame `frame` is over (after the end-of-frame phase).
    virtual void EndFrame(long frame) = 0;
    // A front end asks for the focus to change; false keeps it as it is (a replay, whose
    // focus is the record's).
    virtual bool FocusChange(bool paused) = 0;
};

}  // namespace engine
