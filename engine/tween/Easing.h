#pragma once
// Easing curves of tweens: the standard Penner set (sine, quad, cubic, quart, quint,
// expo, circ, back, elastic, bounce, each in, out and in-out) mapping normalised time
// 0…1 to progress.

#include "engine/core/EnumNames.h"

namespace engine {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
    // Later additions go last, so that files spelling a curve by number keep their meaning.
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
};
VESKO_ENUM(Ease, Linear, InSine, OutSine, InOutSine, InQuad, OutQuad, InOutQuad, InCubic, OutCubic,
           InOutCubic, InBack, OutBack, InOutBack, InElastic, OutElastic, InOutElastic, InBounce, OutBounce,
           InOutBounce, InQuart, OutQuart, InOutQuart, InQuint, OutQuint, InOutQuint, InExpo, OutExpo,
           InOutExpo, InCirc, OutCirc, InOutCirc)

// The shape parameters of the curves that take one.
struct EaseParams {
    static constexpr float kDefaultOvershoot = 1.70158f;
    float overshoot = kDefaultOvershoot;  // back curves
    float amplitude = 1;                  // elastic curves; below 1 counts as 1
    float period = 0;                     // elastic curves; 0: 0.3 (0.45 for in-out)
};

class Easing {
public:
    // Progress at normalised time t. Exactly 0 at t <= 0 and exactly 1 at t >= 1, so a
    // finished tween lands on its end value bit for bit; in between, back and elastic
    // curves leave 0…1.
    static float Evaluate(Ease ease, float t, const EaseParams& params = {});
};

}  // namespace engine
