#pragma once
// The shared state of one tween (a single-property tweener or a sequence): its
// settings, callbacks and place in time. Handles (Tween, Tweener, Sequence) point at
// it; the tween manager advances the ones that are not inside a sequence.

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/tween/Easing.h"
#include "engine/tween/TweenTypes.h"

namespace engine {

class TweenCore {
public:
    using Callback = std::function<void()>;

    virtual ~TweenCore() = default;
    TweenCore(const TweenCore&) = delete;
    TweenCore& operator=(const TweenCore&) = delete;

    // --- settings ---
    float delay = 0;
    int loops = 1;  // -1: endless
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    bool unscaled = false;  // real time instead of game time
    bool autoKill = true;   // killed once complete
    float timeScale = 1;
    long createdFrame = 0;
    EaseParams easeParams;
    std::string id;

    // Callbacks live apart, made on first use: most tweens have none or one, and a
    // small tween keeps a frame over thousands of them in cache.
    struct Callbacks {
        Callback onStart, onPlay, onPause, onUpdate, onStepComplete, onComplete, onKill;
    };
    Callbacks& callbacks() {
        if (!callbacks_) callbacks_ = std::make_unique<Callbacks>();
        return *callbacks_;
    }

    // The object the tween belongs to: when it is destroyed the tween dies with it,
    // without calling anything (its callbacks most likely reach into it).
    void SetTarget(const Object* target);
    const Object* target() const { return target_ ? target_->object : nullptr; }
    bool hasTarget() const { return target_ != nullptr; }
    // This tween's target and, for a sequence, every nested tween's target still exist.
    virtual bool TargetsAlive() const { return TargetAlive(); }
    bool TargetAlive() const { return !target_ || target_->object; }
    // Adds the slots of every target this tween depends on to `out`, once each.
    virtual void CollectTargets(std::vector<std::shared_ptr<ObjectSlot>>& out) const;

    // --- state ---
    bool active() const { return active_; }
    bool playing() const { return playing_; }
    bool started() const { return started_; }
    bool complete() const { return complete_; }
    bool nested() const { return nested_; }
    // Length of one loop, the delay left out.
    double Duration() const { return duration_; }
    // Every loop; infinite when endless.
    double TotalDuration() const;
    // Time played since the start, the delay left out, across loops.
    double elapsed() const { return elapsed_; }
    int CompletedLoops() const;

    // --- control (the handles check nesting first) ---
    // A frame of dt seconds (already scaled); the manager calls this on root tweens.
    void Advance(double dt);
    void Kill(bool complete);
    // Silently, for a destroyed target or the runtime ending.
    void Drop() { active_ = false; }
    void Complete();
    void SetPlaying(bool playing);
    void Restart(bool includeDelay);
    void Rewind();
    void Goto(double to, bool andPlay);

    // Moves to `e` seconds after the start (clamped to the tween's length), starting
    // the tween first if needed, applying values and calling back on the way.
    void GotoElapsed(double e);

    // A tweener turned into a from-tween; false for kinds that cannot be.
    virtual bool MakeFrom(bool /*relative*/) { return false; }
    virtual bool SetRelative(bool /*relative*/) { return false; }

    // Set when a sequence takes the tween in; from then on the sequence moves it.
    void MarkNested() { nested_ = true; }

protected:
    TweenCore() = default;

    // Captures start values: called once, when the tween first plays after its delay.
    virtual void Startup() = 0;
    // Applies loop `loop` moving from `fromLocal` to `toLocal` (seconds into the loop,
    // 0…Duration()). `fromStart` says the move begins at the very start of the loop.
    virtual void ApplyLoop(int loop, double fromLocal, double toLocal, bool fromStart) = 0;
    // Puts the tween back to how it stood at its very start (between two restarting
    // loops, and before a move backwards in time).
    virtual void RewindToStart() = 0;

    // Normalised position in loop `loop` at `local` seconds, with yoyo loops mirrored.
    double Mirrored(int loop, double local) const;

    void Fire(Callback Callbacks::*which) {
        if (callbacks_ && callbacks_.get()->*which) FireNow(callbacks_.get()->*which);
    }
    static void FireNow(const Callback& cb);

    double duration_ = 0;

private:
    void Split(double e, int& loop, double& local) const;

    std::unique_ptr<Callbacks> callbacks_;
    std::shared_ptr<ObjectSlot> target_;
    bool active_ = true;
    bool playing_ = true;
    bool started_ = false;
    bool complete_ = false;
    bool nested_ = false;
    bool pendingStart_ = false;  // at the start of a loop whose time-0 events have not run
    double delayElapsed_ = 0;
    double elapsed_ = 0;
};

}  // namespace engine
