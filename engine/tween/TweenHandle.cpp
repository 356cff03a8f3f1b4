/*
 * Answers questions about a shared tween core and forwards control calls to it. The queries read
 * the core directly, nested or not, and give false or 0 on a null handle. Every control call first
 * asks Controllable for the core and does nothing when it gets null.
 */
#include "engine/tween/TweenHandle.h"

#include <cmath>
#include <string>

#include "engine/core/Runtime.h"

namespace engine {

bool TweenHandle::IsActive() const {
    return core_ && core_->active() && core_->TargetsAlive();
}

bool TweenHandle::IsPlaying() const {
    return IsActive() && core_->playing() && !core_->complete();
}

bool TweenHandle::IsComplete() const {
    return core_ && core_->complete();
}

bool TweenHandle::IsInitialized() const {
    return core_ && core_->started();
}

float TweenHandle::Duration(bool includeLoops) const {
    if (!core_) return 0;
    return static_cast<float>(includeLoops ? core_->TotalDuration() : core_->Duration());
}

float TweenHandle::Elapsed(bool includeLoops) const {
    if (!core_) return 0;
    double e = core_->elapsed();
    if (includeLoops) return static_cast<float>(e);
    double d = core_->Duration();
    // A zero-length loop has no position, and the division below needs d above 0.
    if (d <= 0) return 0;
    // A finished tween sits on a loop boundary, where the remainder would be 0: with d = 2 and e =
    // 6 it reports 2.
    if (core_->complete()) return static_cast<float>(d);
    // The remainder within the loop: e = 5 and d = 2 give 5 - 2 * 2 = 1.
    return static_cast<float>(e - std::floor(e / d) * d);
}

float TweenHandle::ElapsedPercentage(bool includeLoops) const {
    if (!core_) return 0;
    double d = includeLoops ? core_->TotalDuration() : core_->Duration();
    // Endless: no share of an infinite length can be given.
    if (std::isinf(d)) return 0;
    if (d <= 0) return core_->complete() ? 1.f : 0.f;
    return static_cast<float>(Elapsed(includeLoops) / d);
}

int TweenHandle::CompletedLoops() const {
    return core_ ? core_->CompletedLoops() : 0;
}

TweenCore* TweenHandle::Controllable(const char* op) const {
    if (!core_) return nullptr;
    if (core_->nested()) {
        // A handle can be used with no runtime current; the call is then refused without a
        // warning.
        if (Runtime* rt = Runtime::CurrentOrNull())
            rt->log().Warning(std::string("Tween.") + op +
                              ": a tween inside a sequence is controlled by its sequence");
        return nullptr;
    }
    // An already killed core skips this check and is returned, so non-null does not mean active.
    if (core_->active() && !core_->TargetsAlive()) {
        core_->Drop();  // its target is gone: it dies now rather than in the next frame
        return nullptr;
    }
    return core_.get();
}

void TweenHandle::WarnFixedTiming(const char* op) {
    if (Runtime* rt = Runtime::CurrentOrNull())
        rt->log().Warning(std::string("Tween.") + op +
                          ": the timing of a tween is fixed once it has started or a sequence holds it");
}

void TweenHandle::Kill(bool complete) {
    if (TweenCore* c = Controllable("Kill")) c->Kill(complete);
}

void TweenHandle::Complete() {
    if (TweenCore* c = Controllable("Complete")) c->Complete();
}

void TweenHandle::Pause() {
    if (TweenCore* c = Controllable("Pause")) c->SetPlaying(false);
}

void TweenHandle::Play() {
    if (TweenCore* c = Controllable("Play")) c->SetPlaying(true);
}

void TweenHandle::TogglePause() {
    // Flips the raw flag; IsPlaying() would also be false for a complete tween.
    if (TweenCore* c = Controllable("TogglePause")) c->SetPlaying(!c->playing());
}

void TweenHandle::Restart(bool includeDelay) {
    if (TweenCore* c = Controllable("Restart")) c->Restart(includeDelay);
}

void TweenHandle::Rewind() {
    if (TweenCore* c = Controllable("Rewind")) c->Rewind();
}

void TweenHandle::Goto(float to, bool andPlay) {
    if (TweenCore* c = Controllable("Goto")) c->Goto(to, andPlay);
}

}  // namespace engine
