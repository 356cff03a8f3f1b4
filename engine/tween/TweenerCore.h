#pragma once
// The state of a tweener: one value of type T, read through a getter when the tween
// starts and written through a setter as it plays.

#include <functional>
#include <utility>

#include "engine/tween/TweenCore.h"
#include "engine/tween/TweenValue.h"

namespace engine {

template <class T>
class TweenerCore final : public TweenCore {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(T)>;
    using Value = TweenValue<T>;

    TweenerCore(Getter getter, Setter setter, T end, float duration)
        : getter_(std::move(getter)), setter_(std::move(setter)), start_(end), end_(end) {
        duration_ = duration;
    }

    bool MakeFrom(bool relative) override {
        if (started() || !TargetAlive()) return false;
        T current = getter_();
        start_ = relative ? Value::Add(current, end_) : end_;
        end_ = current;
        isFrom_ = true;
        relative_ = false;
        setter_(start_);  // a from-tween shows its start at once
        return true;
    }
    bool SetRelative(bool relative) override {
        if (started() || isFrom_) return false;
        relative_ = relative;
        return true;
    }

    // Runs once at start-up on the captured start and the end (rotation tweens use it
    // to take the short way round).
    std::function<void(const T& start, T& end)> adjustEnd;

    const T& startValue() const { return start_; }
    const T& endValue() const { return end_; }

protected:
    void Startup() override {
        if (!isFrom_) {
            if (!TargetAlive()) return;
            start_ = getter_();
            if (relative_) end_ = Value::Add(start_, end_);
        }
        if (adjustEnd) adjustEnd(start_, end_);
        change_ = Value::Sub(end_, start_);
    }

    void ApplyLoop(int loop, double, double toLocal, bool) override {
        if (!TargetAlive()) return;  // the target went earlier in this frame
        float k = Easing::Evaluate(ease, static_cast<float>(Mirrored(loop, toLocal)), easeParams);
        bool shifted = loopType == LoopType::Incremental && loop > 0;
        T base = shifted ? Value::Add(start_, Value::Scale(change_, static_cast<float>(loop))) : start_;
        // The ends exactly, not as start + change × 1.
        if (k == 0)
            setter_(base);
        else if (k == 1 && !shifted)
            setter_(end_);
        else
            setter_(Value::Add(base, Value::Scale(change_, k)));
    }

    void RewindToStart() override {
        if (TargetAlive()) setter_(start_);
    }

private:
    Getter getter_;
    Setter setter_;
    T start_, end_, change_{};
    bool relative_ = false;
    bool isFrom_ = false;
};

}  // namespace engine
