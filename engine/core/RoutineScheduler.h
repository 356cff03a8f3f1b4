#pragma once
// Runs the routines of the current runtime: resumes each when what it waits for has
// happened, and ends it with its host.

#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {

class Runtime;

class Component;

struct RoutineState {
    Routine::Handle handle;
    Ref<Component> host;
    Component* hostRaw = nullptr;  // identity only; never dereferenced once the host is gone
    RoutineWait wait;
    std::weak_ptr<RoutineState> parent;  // a routine waiting on this one by co_await
    bool running = false;
    bool finished = false;  // ended, stopped or failed; frame destroyed or about to be
    bool stopRequested = false;
};

class RoutineScheduler {
public:
    explicit RoutineScheduler(Runtime& runtime) : runtime_(runtime) {}
    ~RoutineScheduler();

    // Runs the routine up to its first wait. An empty handle when the host is inactive.
    Coroutine Start(Component* host, Routine routine);
    // Starts a routine awaited by a parent; the parent resumes when it ends.
    std::shared_ptr<RoutineState> StartChild(RoutineState& parent, Routine routine);
    void Stop(const std::shared_ptr<RoutineState>& state);
    void StopAll(Component* host);

    // Frame phases.
    void ResumeUpdate();
    void ResumeFixedUpdate();
    void ResumeEndOfFrame();

    size_t running() const;
    RoutineState* current() const { return current_; }

private:
    Runtime& runtime_;
    std::shared_ptr<RoutineState> Launch(Component* host, Routine routine,
                                         std::shared_ptr<RoutineState> parent = {});
    void Resume(const std::shared_ptr<RoutineState>& state);
    void Finish(RoutineState& state);
    bool Ready(RoutineState& s, long frame, bool endOfFrame, bool fixed);
    void Pass(bool endOfFrame, bool fixed);

    std::vector<std::shared_ptr<RoutineState>> routines_;
    RoutineState* current_ = nullptr;
    bool sweepNeeded_ = false;
};

}  // namespace engine
