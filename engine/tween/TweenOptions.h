#pragma once
// The chainable settings shared by every kind of tween handle; each returns the handle
// itself with its own type, so that `DOScale(t, 2, 1).SetEase(Ease::OutBack)` is still
// a Tweener and `Tweens::Sequence().SetLoops(-1)` still a Sequence. On a null handle
// they do nothing.

#include <string>
#include <utility>

#include "engine/tween/TweenHandle.h"

namespace engine {

template <class Self>
class TweenOptions : public TweenHandle {
public:
    using TweenHandle::TweenHandle;
    using Callback = TweenCore::Callback;

    Self& SetEase(Ease e) {
        if (core_) {
            core_->ease = e;
            core_->easeParams = EaseParams{};
        }
        return self();
    }
    // overshootOrAmplitude: the overshoot of back curves, the amplitude of elastic ones.
    Self& SetEase(Ease e, float overshootOrAmplitude) {
        if (core_) {
            core_->ease = e;
            core_->easeParams = EaseParams{};
            core_->easeParams.overshoot = overshootOrAmplitude;
            core_->easeParams.amplitude = overshootOrAmplitude;
        }
        return self();
    }
    Self& SetEase(Ease e, float amplitude, float period) {
        if (core_) {
            core_->ease = e;
            core_->easeParams = EaseParams{};
            core_->easeParams.overshoot = amplitude;
            core_->easeParams.amplitude = amplitude;
            core_->easeParams.period = period;
        }
        return self();
    }
    // Timing is fixed once a sequence holds the tween or the tween has started.
    Self& SetDelay(float seconds) {
        if (Timing("SetDelay")) core_->delay = seconds > 0 ? seconds : 0;
        return self();
    }
    // loops: -1 for endless; 0 counts as 1.
    Self& SetLoops(int loops, LoopType type = LoopType::Restart) {
        if (Timing("SetLoops")) {
            core_->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
            core_->loopType = type;
        }
        return self();
    }
    // true: real time, going on when the time scale is 0.
    Self& SetUpdate(bool unscaledTime) {
        if (core_) core_->unscaled = unscaledTime;
        return self();
    }
    Self& SetTimeScale(float scale) {
        if (core_) core_->timeScale = scale;
        return self();
    }
    Self& SetAutoKill(bool autoKill = true) {
        if (core_) core_->autoKill = autoKill;
        return self();
    }
    Self& SetTarget(const Object* target) {
        if (core_) core_->SetTarget(target);
        return self();
    }
    Self& SetId(std::string id) {
        if (core_) core_->id = std::move(id);
        return self();
    }

    Self& OnStart(Callback cb) { return Set(&TweenCore::Callbacks::onStart, std::move(cb)); }
    Self& OnPlay(Callback cb) { return Set(&TweenCore::Callbacks::onPlay, std::move(cb)); }
    Self& OnPause(Callback cb) { return Set(&TweenCore::Callbacks::onPause, std::move(cb)); }
    Self& OnUpdate(Callback cb) { return Set(&TweenCore::Callbacks::onUpdate, std::move(cb)); }
    Self& OnStepComplete(Callback cb) { return Set(&TweenCore::Callbacks::onStepComplete, std::move(cb)); }
    Self& OnComplete(Callback cb) { return Set(&TweenCore::Callbacks::onComplete, std::move(cb)); }
    Self& OnKill(Callback cb) { return Set(&TweenCore::Callbacks::onKill, std::move(cb)); }

protected:
    Self& self() { return static_cast<Self&>(*this); }
    Self& Set(Callback TweenCore::Callbacks::*slot, Callback cb) {
        if (core_) core_->callbacks().*slot = std::move(cb);
        return self();
    }
    bool Timing(const char* op) {
        if (!core_) return false;
        if (core_->nested() || core_->started()) {
            WarnFixedTiming(op);
            return false;
        }
        return true;
    }
};

}  // namespace engine
