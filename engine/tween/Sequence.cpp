/*
 * Forwards the chained building calls to the SequenceCore that holds the timeline. Each call on an
 * empty handle does nothing, and a refused one is logged while the chain goes on, so a bad step
 * leaves out only itself.
 */
#include "engine/tween/Sequence.h"

#include "engine/core/Runtime.h"
#include "engine/tween/SequenceCore.h"

namespace engine {

Sequence::Sequence(std::shared_ptr<SequenceCore> core) : TweenOptions<Sequence>(std::move(core)) {}

SequenceCore* Sequence::seq() const {
    // The downcast relies on core_ having come in through the constructor, which accepts nothing
    // but a SequenceCore.
    return static_cast<SequenceCore*>(core_.get());
}

Sequence& Sequence::Report(const std::string& error) {
    // Without a current runtime there is no log, and the message is dropped.
    if (!error.empty())
        if (Runtime* rt = Runtime::CurrentOrNull()) rt->log().Error("Sequence." + error);
    return *this;
}

Sequence& Sequence::Append(const TweenHandle& tween) {
    return core_ ? Report(seq()->Append(tween.core())) : *this;
}

Sequence& Sequence::Join(const TweenHandle& tween) {
    return core_ ? Report(seq()->Join(tween.core())) : *this;
}

Sequence& Sequence::Insert(float atPosition, const TweenHandle& tween) {
    return core_ ? Report(seq()->Insert(atPosition, tween.core())) : *this;
}

Sequence& Sequence::Prepend(const TweenHandle& tween) {
    return core_ ? Report(seq()->Prepend(tween.core())) : *this;
}

Sequence& Sequence::AppendInterval(float interval) {
    return core_ ? Report(seq()->AppendInterval(interval)) : *this;
}

Sequence& Sequence::PrependInterval(float interval) {
    return core_ ? Report(seq()->PrependInterval(interval)) : *this;
}

Sequence& Sequence::AppendCallback(Callback cb) {
    // The time is fixed now: things appended later do not move this callback.
    return core_ ? Report(seq()->InsertCallback(seq()->Duration(), std::move(cb))) : *this;
}

Sequence& Sequence::InsertCallback(float atPosition, Callback cb) {
    return core_ ? Report(seq()->InsertCallback(atPosition, std::move(cb))) : *this;
}

}  // namespace engine
