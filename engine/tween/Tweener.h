#pragma once
// A handle to a tween of one value (a transform's scale, an image's alpha, any value
// through a getter and a setter).

#include <memory>

#include "engine/tween/TweenOptions.h"

namespace engine {

class Tweener : public TweenOptions<Tweener> {
public:
    Tweener() = default;
    explicit Tweener(std::shared_ptr<TweenCore> core) : TweenOptions<Tweener>(std::move(core)) {}

    // Turns the tween round: it plays from the value it was given (added to the current
    // value when relative) to the value the target has now, and the target takes the
    // start value at once. Only before the tween starts.
    Tweener& From(bool relative = false);
    // The end value counts from the value captured at the start. Only before the start.
    Tweener& SetRelative(bool relative = true);
};

}  // namespace engine
