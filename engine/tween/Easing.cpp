/*
 * Turns normalised time into progress with a closed formula for each curve. Evaluate settles both
 * ends first, then switches on the curve; many in-out forms double t and join two half-size curves
 * at 0.5. The bounce curves go through OutBounce, and the elastic ones take their phase from
 * ElasticShift. No state is kept between calls.
 */
#include "engine/tween/Easing.h"

#include <cmath>

namespace engine {

namespace {
constexpr float kPi = 3.14159265358979323846f;
constexpr float kTwoPi = 2 * kPi;

float OutBounce(float t) {
    // Four parabolas of the same steepness that meet at 1. As 2.75 squared is 7.5625, the first
    // reaches 1 at t = 1/2.75; the second is centred on 1.5/2.75 and gives 0.25 + 0.75 = 1 at both
    // its edges. Changing one constant alone opens a jump at a joint.
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

// The phase shift that makes an elastic curve of amplitude a and period p start at 0.
float ElasticShift(float& a, float p) {
    // The amplitude is raised through the reference, so the caller's formula uses the same value
    // as the shift. At amplitude 1 the arcsine is a quarter turn, hence p / 4; amplitude 2 with
    // period 0.3 gives 0.025.
    if (a < 1) {
        a = 1;
        return p / 4;
    }
    return p / kTwoPi * std::asin(1 / a);
}
}  // namespace

float Easing::Evaluate(Ease ease, float t, const EaseParams& params) {
    // The formulas do not all hit the ends exactly: InExpo at 0 would give 2 to the power -10,
    // about 0.001, instead of 0.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    const float s = params.overshoot;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine:
            return std::sin(t * kPi / 2);
        case Ease::InOutSine:
            return -0.5f * (std::cos(kPi * t) - 1);
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return -t * (t - 2);
        case Ease::InOutQuad:
            t *= 2;
            if (t < 1) return 0.5f * t * t;
            t -= 1;
            // For an input of 0.75, t is now 0.5 and the result 0.875.
            return -0.5f * (t * (t - 2) - 1);
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            t -= 1;
            return t * t * t + 1;
        case Ease::InOutCubic:
            t *= 2;
            if (t < 1) return 0.5f * t * t * t;
            t -= 2;
            return 0.5f * (t * t * t + 2);
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart:
            t -= 1;
            return -(t * t * t * t - 1);
        case Ease::InOutQuart:
            t *= 2;
            if (t < 1) return 0.5f * t * t * t * t;
            t -= 2;
            return -0.5f * (t * t * t * t - 2);
        case Ease::InQuint:
            return t * t * t * t * t;
        case Ease::OutQuint:
            t -= 1;
            return t * t * t * t * t + 1;
        case Ease::InOutQuint:
            t *= 2;
            if (t < 1) return 0.5f * t * t * t * t * t;
            t -= 2;
            return 0.5f * (t * t * t * t * t + 2);
        case Ease::InExpo:
            return std::pow(2.f, 10 * (t - 1));
        case Ease::OutExpo:
            return 1 - std::pow(2.f, -10 * t);
        case Ease::InOutExpo:
            t *= 2;
            if (t < 1) return 0.5f * std::pow(2.f, 10 * (t - 1));
            return 0.5f * (2 - std::pow(2.f, -10 * (t - 1)));
        case Ease::InCirc:
            return -(std::sqrt(1 - t * t) - 1);
        case Ease::OutCirc:
            t -= 1;
            return std::sqrt(1 - t * t);
        case Ease::InOutCirc:
            t *= 2;
            if (t < 1) return -0.5f * (std::sqrt(1 - t * t) - 1);
            t -= 2;
            return 0.5f * (std::sqrt(1 - t * t) + 1);
        case Ease::InBack:
            return t * t * ((s + 1) * t - s);
        case Ease::OutBack:
            t -= 1;
            return t * t * ((s + 1) * t + s) + 1;
        case Ease::InOutBack: {
            // Each half is scaled by 0.5, which would halve the dip below 0 as well; the larger
            // factor brings it back to about 0.1 at the default overshoot, as in InBack.
            float s2 = s * 1.525f;
            t *= 2;
            if (t < 1) return 0.5f * (t * t * ((s2 + 1) * t - s2));
            t -= 2;
            return 0.5f * (t * t * ((s2 + 1) * t + s2) + 2);
        }
        case Ease::InElastic: {
            float p = params.period > 0 ? params.period : 0.3f, a = params.amplitude;
            float shift = ElasticShift(a, p);
            t -= 1;
            return -(a * std::pow(2.f, 10 * t) * std::sin((t - shift) * kTwoPi / p));
        }
        case Ease::OutElastic: {
            float p = params.period > 0 ? params.period : 0.3f, a = params.amplitude;
            float shift = ElasticShift(a, p);
            return a * std::pow(2.f, -10 * t) * std::sin((t - shift) * kTwoPi / p) + 1;
        }
        case Ease::InOutElastic: {
            float p = params.period > 0 ? params.period : 0.3f * 1.5f, a = params.amplitude;
            float shift = ElasticShift(a, p);
            t = t * 2 - 1;
            // Here t runs from -1 to 1, growing up to the middle and decaying after it; both
            // branches give 0.5 at t = 0, so the halves join.
            if (t < 0) return -0.5f * (a * std::pow(2.f, 10 * t) * std::sin((t - shift) * kTwoPi / p));
            return a * std::pow(2.f, -10 * t) * std::sin((t - shift) * kTwoPi / p) * 0.5f + 1;
        }
        case Ease::InBounce:
            // The out curve turned round in both time and value.
            return 1 - OutBounce(1 - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            if (t < 0.5f) return (1 - OutBounce(1 - 2 * t)) * 0.5f;
            return OutBounce(2 * t - 1) * 0.5f + 0.5f;
    }
    // Reached only by a value outside the enum, which then runs as linear.
    return t;
}

}  // namespace engine
