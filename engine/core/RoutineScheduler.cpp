/*
 * Drives coroutines across frames. Launch takes the frame over from its Routine, lists it in
 * routines_ and runs it to its first suspension, where the awaitable has stored a RoutineWait in
 * the routine's state. The frame phases call Pass, which tests the waits of unfinished routines
 * with Ready and resumes those that are due. Finish marks a routine as ended, and the list is
 * swept after the loop of a pass, so that entries do not move while it walks them by index.
 */
#include "engine/core/RoutineScheduler.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Guard.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

namespace engine {

bool Coroutine::IsRunning() const {
    return state_ && !state_->finished;
}

RoutineScheduler::~RoutineScheduler() {
    for (auto& s : routines_)
        if (s->handle) {
            s->handle.destroy();
            s->handle = {};
        }
}

std::shared_ptr<RoutineState> RoutineScheduler::Launch(Component* host, Routine routine,
                                                       std::shared_ptr<RoutineState> parent) {
    auto state = std::make_shared<RoutineState>();
    state->handle = routine.Release();
    if (!state->handle) {
        state->finished = true;
        return state;
    }
    state->handle.promise().state = state.get();
    state->host = host;
    state->hostRaw = host;
    // A parent must be told when its child ends, so link before the first step.
    state->parent = parent;
    if (host) host->routineCount_++;
    // The state is listed before the first step, because StartChild searches routines_ for the
    // parent if that step awaits another routine.
    routines_.push_back(state);
    Resume(state);
    return state;
}

Coroutine RoutineScheduler::Start(Component* host, Routine routine) {
    if (!routine) {
        // A routine that was never made, or was already started (moved from).
        runtime_.log().Error("Coroutine couldn't be started: the routine is empty");
        return {};
    }
    if (host && !host->gameObject()->activeInHierarchy()) {
        runtime_.log().Error("Coroutine couldn't be started because the game object '" +
                             host->gameObject()->name + "' is inactive!");
        return {};
    }
    return Coroutine(Launch(host, std::move(routine)));
}

// The awaiter has its parent only by reference, so the list is searched for the shared pointer
// that the weak parent link needs. Start's check for an active host is not made here.
std::shared_ptr<RoutineState> RoutineScheduler::StartChild(RoutineState& parent, Routine routine) {
    std::shared_ptr<RoutineState> owner;
    for (auto& st : routines_)
        if (st.get() == &parent) owner = st;
    return Launch(parent.host.get(), std::move(routine), std::move(owner));
}

// Takes effect once; later calls return at once. A child awaited by value is stopped too, and so
// on down the chain. The parent is not resumed from here: after a Stop, its next update pass finds
// the child finished.
void RoutineScheduler::Finish(RoutineState& s) {
    if (s.finished) return;
    s.finished = true;
    sweepNeeded_ = true;
    if (s.hostRaw) s.hostRaw->routineCount_--;
    s.hostRaw = nullptr;
    s.host.reset();
    // A routine that stops itself keeps its frame until its step returns.
    if (s.handle && !s.running) {
        s.handle.destroy();
        s.handle = {};
    }
    if (s.wait.child && s.wait.ownsChild) Stop(s.wait.child);
}

void RoutineScheduler::Stop(const std::shared_ptr<RoutineState>& state) {
    if (!state || state->finished) return;
    state->stopRequested = true;
    Finish(*state);
}

void RoutineScheduler::StopAll(Component* host) {
    if (!host || host->routineCount_ == 0) return;
    for (size_t i = 0; i < routines_.size(); ++i) {
        auto s = routines_[i];
        if (!s->finished && s->hostRaw == host) Stop(s);
    }
}

void RoutineScheduler::Resume(const std::shared_ptr<RoutineState>& state) {
    RoutineState& s = *state;
    if (s.finished || !s.handle) return;
    s.running = true;
    RoutineState* saved = current_;
    current_ = &s;
    s.handle.resume();
    current_ = saved;
    s.running = false;
    if (!s.handle.done() && !s.stopRequested) return;
    // The error has to be taken from the promise before Finish destroys it. A parent does not get
    // it from co_await, as await_resume is empty.
    if (s.handle.done() && s.handle.promise().error)
        Guard("routine", [&s] { std::rethrow_exception(s.handle.promise().error); });
    Finish(s);
    if (s.handle) {  // stopped during its own step
        s.handle.destroy();
        s.handle = {};
    }
    if (auto parent = s.parent.lock()) {
        // The parent goes on in the same pass, without waiting a frame. During the child's first
        // step the parent has not stored its wait for this child yet, so the test fails and
        // Routine::await_suspend lets it go on instead.
        if (!parent->finished && parent->wait.kind == RoutineWait::Kind::Child &&
            parent->wait.child.get() == &s) {
            parent->wait.child.reset();
            Resume(parent);
        }
    }
}

bool RoutineScheduler::Ready(RoutineState& s, long frame, bool endOfFrame, bool fixed) {
    using K = RoutineWait::Kind;
    const RoutineWait& w = s.wait;
    if (endOfFrame) return w.kind == K::EndOfFrame;
    if (fixed) return w.kind == K::FixedUpdate;
    const TimeState& t = runtime_.time();
    switch (w.kind) {
        // The frame test keeps a wait from ending in the frame it began: begun in frame 10, even a
        // wait of 0 seconds is due in frame 11 at the earliest.
        case K::NextFrame:
            return w.frame < frame;
        case K::Seconds:
            return w.frame < frame && t.time >= w.until;
        case K::Realtime:
            return w.frame < frame && t.realtimeSinceStartup >= w.until;
        // Predicates, operations and children have no frame test, so a wait begun in Update can
        // end in the same frame's routine pass.
        case K::Until:
            return w.predicate();
        case K::Operation:
            return !w.operation || w.operation->isDone();
        case K::Child:
            return !w.child || w.child->finished;
        case K::EndOfFrame:
        case K::FixedUpdate:
            return false;
    }
    return false;
}

void RoutineScheduler::Pass(bool endOfFrame, bool fixed) {
    long frame = runtime_.time().frameCount;
    // Routines started during this pass wait for the next one.
    size_t n = routines_.size();
    for (size_t i = 0; i < n && i < routines_.size(); ++i) {
        // The copy keeps the state alive and reachable when a step adds routines and routines_
        // reallocates.
        std::shared_ptr<RoutineState> s = routines_[i];
        if (s->finished) continue;
        if (s->hostRaw && !s->host) {  // host destroyed without telling us
            Finish(*s);
            continue;
        }
        bool ready = false;
        // A wait's condition is the routine's own code.
        if (!Guard("routine wait", [&] { ready = Ready(*s, frame, endOfFrame, fixed); })) {
            Finish(*s);
            continue;
        }
        if (ready) Resume(s);
    }
    if (sweepNeeded_) {
        std::erase_if(routines_,
                      [](const std::shared_ptr<RoutineState>& s) { return s->finished && !s->running; });
        sweepNeeded_ = false;
    }
}

void RoutineScheduler::ResumeUpdate() {
    Pass(false, false);
}
void RoutineScheduler::ResumeFixedUpdate() {
    Pass(false, true);
}
void RoutineScheduler::ResumeEndOfFrame() {
    Pass(true, false);
}

size_t RoutineScheduler::running() const {
    return std::count_if(routines_.begin(), routines_.end(), [](auto& s) { return !s->finished; });
}

// --- awaitables ---

void Routine::promise_type::Wait(RoutineWait w) {
    // The frame is stamped here for every kind of wait, and the assignment below drops the
    // previous wait's predicate, operation and child.
    w.frame = Runtime::Current().time().frameCount;
    state->wait = std::move(w);
}

bool Routine::await_suspend(Handle parent) {
    RoutineState* ps = parent.promise().state;
    auto child = Runtime::Current().routines().StartChild(*ps, std::move(*this));
    if (child->finished) return false;  // ended in its first step: go straight on
    RoutineWait w;
    w.kind = RoutineWait::Kind::Child;
    w.child = child;
    w.ownsChild = true;
    parent.promise().Wait(std::move(w));
    return true;
}

void Routine::promise_type::CoroutineAwaiter::await_suspend(Handle h) {
    // ownsChild stays false, so stopping the waiter leaves the awaited routine running. No parent
    // link is made either, so the waiter goes on when an update pass finds that routine finished.
    RoutineWait w;
    w.kind = RoutineWait::Kind::Child;
    w.child = c.state();
    h.promise().Wait(std::move(w));
}

void WaitForSeconds::await_suspend(Routine::Handle h) const {
    RoutineWait w;
    w.kind = RoutineWait::Kind::Seconds;
    // At game time 2.0 a wait of 0.5 is due at 2.5; with frames at 2.2, 2.4 and 2.6 it ends at
    // 2.6. A time scale of 0 holds it up.
    w.until = Runtime::Current().time().time + seconds;
    h.promise().Wait(std::move(w));
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const {
    RoutineWait w;
    w.kind = RoutineWait::Kind::Realtime;
    w.until = Runtime::Current().time().realtimeSinceStartup + seconds;
    h.promise().Wait(std::move(w));
}

void NextFrame::await_suspend(Routine::Handle h) const {
    h.promise().Wait({});
}

void WaitForEndOfFrame::await_suspend(Routine::Handle h) const {
    RoutineWait w;
    w.kind = RoutineWait::Kind::EndOfFrame;
    h.promise().Wait(std::move(w));
}

void WaitForFixedUpdate::await_suspend(Routine::Handle h) const {
    RoutineWait w;
    w.kind = RoutineWait::Kind::FixedUpdate;
    h.promise().Wait(std::move(w));
}

void WaitUntil::await_suspend(Routine::Handle h) {
    RoutineWait w;
    w.kind = RoutineWait::Kind::Until;
    w.predicate = std::move(predicate);
    h.promise().Wait(std::move(w));
}

void WaitWhile::await_suspend(Routine::Handle h) {
    RoutineWait w;
    w.kind = RoutineWait::Kind::Until;
    // Ready tests for a condition that becomes true, so the predicate is negated and stored as an
    // Until wait.
    w.predicate = [p = std::move(predicate)] { return !p(); };
    h.promise().Wait(std::move(w));
}

}  // namespace engine
