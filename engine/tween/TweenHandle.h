#pragma once
// What every tween handle can do: ask about the tween and control it. A default
// handle is null and answers false / 0 to every question; a handle keeps the tween's
// state alive, not the tween itself (a killed tween stays dead).

#include <memory>

#include "engine/tween/TweenCore.h"

namespace engine {

class TweenHandle {
public:
    TweenHandle() = default;
    explicit TweenHandle(std::shared_ptr<TweenCore> core) : core_(std::move(core)) {}

    explicit operator bool() const { return core_ != nullptr; }
    bool operator==(const TweenHandle& o) const { return core_ == o.core_; }

    // Not killed, and its target (if any) still exists.
    bool IsActive() const;
    // Active, not paused and not complete.
    bool IsPlaying() const;
    bool IsComplete() const;
    // Started: its delay is over and its start values are captured.
    bool IsInitialized() const;
    bool IsNested() const { return core_ && core_->nested(); }

    float Duration(bool includeLoops = true) const;
    float Elapsed(bool includeLoops = true) const;
    float ElapsedPercentage(bool includeLoops = true) const;
    int CompletedLoops() const;
    int Loops() const { return core_ ? core_->loops : 0; }
    float Delay() const { return core_ ? core_->delay : 0; }

    // Control. A tween inside a sequence is moved by its sequence alone: these log a
    // warning and do nothing on it.
    // complete: first go to the end (OnComplete included; an endless tween stays put).
    void Kill(bool complete = false);
    // To the end, calling back on the way; nothing for endless tweens.
    void Complete();
    void Pause();
    void Play();
    void TogglePause();
    void Restart(bool includeDelay = true);
    // Back to the start, paused.
    void Rewind();
    // To `to` seconds after the start (loops included, delay left out).
    void Goto(float to, bool andPlay = false);

    const std::shared_ptr<TweenCore>& core() const { return core_; }

protected:
    // The core, or null (with a warning) when the handle may not control it.
    TweenCore* Controllable(const char* op) const;
    static void WarnFixedTiming(const char* op);

    std::shared_ptr<TweenCore> core_;
};

}  // namespace engine
