#pragma once
// A handle to a sequence: tweens, intervals and callbacks on one timeline that plays,
// loops and is killed as one tween. Build it before it starts (in the frame it was
// made). A tween put into a sequence is played by it alone: its delay and loops place
// it on the timeline, its own time settings (SetUpdate, SetTimeScale) give way to the
// sequence's. Restart and incremental loops of a sequence both replay it from its start.

#include <memory>

#include "engine/tween/TweenOptions.h"

namespace engine {

class SequenceCore;

class Sequence : public TweenOptions<Sequence> {
public:
    Sequence() = default;
    explicit Sequence(std::shared_ptr<SequenceCore> core);

    // At the end of the timeline.
    Sequence& Append(const TweenHandle& tween);
    // At the start of the last thing added.
    Sequence& Join(const TweenHandle& tween);
    Sequence& Insert(float atPosition, const TweenHandle& tween);
    // At the start, moving everything else later.
    Sequence& Prepend(const TweenHandle& tween);
    Sequence& AppendInterval(float interval);
    Sequence& PrependInterval(float interval);
    Sequence& AppendCallback(Callback cb);
    Sequence& PrependCallback(Callback cb) { return InsertCallback(0, std::move(cb)); }
    Sequence& InsertCallback(float atPosition, Callback cb);

private:
    SequenceCore* seq() const;
    Sequence& Report(const std::string& error);
};

}  // namespace engine
