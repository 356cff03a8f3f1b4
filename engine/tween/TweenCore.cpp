/*
 * Holds the clock, loops and life cycle shared by tweeners and sequences. Advance takes frame
 * time, uses up the delay and passes the rest to GotoElapsed, which starts the tween on first use,
 * splits elapsed time into loops, applies them through the subclass and fires the events.
 * Complete, Restart, Rewind and Goto move through the same GotoElapsed. Any callback may kill the
 * tween, so active_ is checked again after each one.
 */
#include "engine/tween/TweenCore.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/core/Guard.h"
#include "engine/core/Runtime.h"

namespace engine {

void TweenCore::SetTarget(const Object* target) {
    target_ = target ? target->slot() : nullptr;
}

void TweenCore::CollectTargets(std::vector<std::shared_ptr<ObjectSlot>>& out) const {
    if (target_ && std::find(out.begin(), out.end(), target_) == out.end()) out.push_back(target_);
}

double TweenCore::TotalDuration() const {
    double d = Duration();
    if (d <= 0) return 0;  // nothing to repeat: even an endless zero-length tween ends at once
    if (loops < 0) return std::numeric_limits<double>::infinity();
    return d * std::max(loops, 1);
}

int TweenCore::CompletedLoops() const {
    double d = Duration();
    // Without a length there is nothing to divide by, so the completion flag decides.
    if (d <= 0) return complete_ ? std::max(loops, 1) : 0;
    double n = std::floor(elapsed_ / d);
    if (loops >= 0) n = std::min<double>(n, std::max(loops, 1));
    return static_cast<int>(std::min<double>(n, std::numeric_limits<int>::max()));
}

void TweenCore::Split(double e, int& loop, double& local) const {
    double d = Duration();
    double total = TotalDuration();
    int lastLoop = loops < 0 ? 0 : std::max(loops, 1) - 1;
    if (d <= 0) {
        loop = lastLoop;
        local = 0;
        return;
    }
    // The very end belongs to the last loop at full length, not to a further one at 0. With three
    // loops of 2 seconds, 5 gives loop 2 at 1 and 6 gives loop 2 at 2.
    if (e >= total) {
        loop = lastLoop;
        local = d;
        return;
    }
    double n = std::floor(e / d);
    loop = static_cast<int>(std::min<double>(n, std::numeric_limits<int>::max()));
    // The clamp absorbs rounding in the subtraction.
    local = std::clamp(e - n * d, 0.0, d);
}

double TweenCore::Mirrored(int loop, double local) const {
    double d = Duration();
    double p = d > 0 ? std::clamp(local / d, 0.0, 1.0) : 1.0;
    // Loops count from 0, so the odd ones run backwards.
    if (loopType == LoopType::Yoyo && (loop & 1)) p = 1 - p;
    return p;
}

void TweenCore::FireNow(const Callback& cb) {
    // A copy, so that a callback may replace itself (or the tween's other callbacks).
    Callback call = cb;
    Guard("a tween callback", call);
}

void TweenCore::GotoElapsed(double e) {
    if (!active_) return;
    if (!started_) {
        started_ = true;
        // Stays set until the first ApplyLoop, so that a move to time 0 is still applied although
        // elapsed_ does not change.
        pendingStart_ = true;
        Startup();
        if (!active_) return;
        Fire(&Callbacks::onStart);
        if (!active_) return;
    }
    const double d = Duration();
    const double total = TotalDuration();
    e = std::clamp(e, 0.0, total);
    double old = elapsed_;
    if (e < old) {
        // Backwards: back to the very start, then forwards to the new place.
        RewindToStart();
        if (!active_) return;
        elapsed_ = old = 0;
        complete_ = false;
        pendingStart_ = true;  // the time-0 events run when time next moves on
        // A plain rewind ends here, without onUpdate or onStepComplete.
        if (e == 0) return;
    } else if (e == old && !pendingStart_) {
        return;
    }
    elapsed_ = e;
    int oldLoop, newLoop;
    double oldLocal, newLocal;
    Split(old, oldLoop, oldLocal);
    Split(e, newLoop, newLocal);
    if (d <= 0) oldLoop = newLoop;
    // A long step plays each loop it crosses to its end. With loops of 2 seconds, going from 1 to
    // 5 runs loop 0 from 1 to 2 and loop 1 in full, then the call below takes loop 2 to 1.
    for (int loop = oldLoop; loop < newLoop; ++loop) {
        ApplyLoop(loop, loop == oldLoop ? oldLocal : 0, d, pendingStart_);
        pendingStart_ = false;
        if (!active_) return;
        Fire(&Callbacks::onStepComplete);
        if (!active_) return;
        // A yoyo loop begins where the last one ended; the other types go back to the start and
        // let the time-0 events run again.
        if (loopType != LoopType::Yoyo) {
            RewindToStart();
            if (!active_) return;
            pendingStart_ = true;
        }
    }
    ApplyLoop(newLoop, newLoop == oldLoop ? oldLocal : 0, newLocal, pendingStart_);
    pendingStart_ = false;
    if (!active_) return;
    Fire(&Callbacks::onUpdate);
    if (!active_) return;
    bool atEnd = e >= total;
    if (atEnd && !complete_) {
        complete_ = true;
        Fire(&Callbacks::onStepComplete);
        if (!active_) return;
        Fire(&Callbacks::onComplete);
        if (!active_) return;
        // A nested tween must stay active, because GotoElapsed ignores a killed one and the
        // sequence could not replay it.
        if (autoKill && !nested_) Kill(false);
    } else if (!atEnd) {
        complete_ = false;
    }
}

void TweenCore::Advance(double dt) {
    if (!active_ || !playing_) return;
    // Checked ahead of the delay, so a tween still waiting is dropped too.
    if (!TargetsAlive()) {
        Drop();
        return;
    }
    dt *= timeScale;
    if (delayElapsed_ < delay) {
        delayElapsed_ += dt;
        if (delayElapsed_ < delay) return;
        // Time beyond the delay is not lost: with a delay of 1, reaching 1.2 plays the first 0.2
        // at once.
        dt = delayElapsed_ - delay;
        delayElapsed_ = delay;
    }
    if (complete_) return;
    GotoElapsed(elapsed_ + dt);
}

void TweenCore::Kill(bool complete) {
    if (!active_) return;
    if (complete) Complete();
    // Completing may already have killed the tween through autoKill; going on would fire onKill
    // twice.
    if (!active_) return;
    // Cleared before the event, so a Kill from inside onKill returns at once.
    active_ = false;
    Fire(&Callbacks::onKill);
}

void TweenCore::Complete() {
    if (!active_ || loops < 0) return;  // an endless tween has no end to go to
    delayElapsed_ = delay;
    if (complete_) return;
    GotoElapsed(TotalDuration());
}

void TweenCore::SetPlaying(bool playing) {
    if (!active_ || playing == playing_) return;
    playing_ = playing;
    Fire(playing ? &Callbacks::onPlay : &Callbacks::onPause);
}

void TweenCore::Restart(bool includeDelay) {
    if (!active_) return;
    delayElapsed_ = includeDelay ? 0 : delay;
    if (started_) GotoElapsed(0);
    // A finished zero-length tween already stands at 0, so GotoElapsed returns early and leaves
    // the flag set.
    complete_ = false;
    SetPlaying(true);
}

void TweenCore::Rewind() {
    if (!active_) return;
    delayElapsed_ = 0;
    if (started_) GotoElapsed(0);
    complete_ = false;
    SetPlaying(false);
}

void TweenCore::Goto(double to, bool andPlay) {
    if (!active_) return;
    delayElapsed_ = delay;
    GotoElapsed(to);
    // The move itself may finish and kill the tween.
    if (active_) SetPlaying(andPlay);
}

}  // namespace engine
