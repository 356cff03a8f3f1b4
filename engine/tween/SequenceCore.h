#pragma once
// The state of a sequence: tweens and callbacks placed on a timeline, played as one
// tween. Nested tweens start (and capture their start values) when the timeline
// reaches them.

#include <memory>
#include <string>
#include <vector>

#include "engine/tween/TweenCore.h"

namespace engine {

class SequenceCore final : public TweenCore {
public:
    SequenceCore() { ease = Ease::Linear; }

    bool TargetsAlive() const override;
    void CollectTargets(std::vector<std::shared_ptr<ObjectSlot>>& out) const override;

    // Each returns an empty text on success, else why nothing was added.
    std::string Insert(double at, const std::shared_ptr<TweenCore>& tween);
    std::string Append(const std::shared_ptr<TweenCore>& tween) { return Insert(duration_, tween); }
    std::string Join(const std::shared_ptr<TweenCore>& tween) { return Insert(lastStart_, tween); }
    std::string Prepend(const std::shared_ptr<TweenCore>& tween);
    std::string InsertCallback(double at, Callback cb);
    std::string AppendInterval(double interval);
    std::string PrependInterval(double interval);
    double lastStart() const { return lastStart_; }

protected:
    void Startup() override {}
    void ApplyLoop(int loop, double fromLocal, double toLocal, bool fromStart) override;
    void RewindToStart() override;

private:
    struct Item {
        std::shared_ptr<TweenCore> tween;  // null for a callback
        Callback callback;
        double start = 0;
        double span = 0;  // delay + every loop
    };
    std::string CheckOpen(const char* op) const;
    void Place(Item item);
    void Shift(double by);
    // Plays the timeline from `from` to `to` (seconds, either direction).
    void Traverse(double from, double to, bool fromStart);
    double Eased(int loop, double local) const;

    std::vector<Item> items_;  // by start time, then in the order they were added
    // The targets of the nested tweens, each once: checked every frame without
    // touching the tweens themselves.
    std::vector<std::shared_ptr<ObjectSlot>> nestedTargets_;
    double lastStart_ = 0;
};

}  // namespace engine
