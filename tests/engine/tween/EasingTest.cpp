// The easing curves against values worked out by hand from their formulas.

#include "engine/tween/Easing.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Easing, SpotValues) {
    struct Case {
        Ease ease;
        float t;
        float expected;
        EaseParams params;
    };
    const EaseParams standard;
    EaseParams noOvershoot;
    noOvershoot.overshoot = 0;
    EaseParams wide;
    wide.amplitude = 2;
    wide.period = 0.5f;
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f, standard},
        {Ease::InSine, 0.5f, 0.29289322f, standard},  // 1 - cos(pi/4)
        {Ease::OutSine, 0.5f, 0.70710678f, standard},
        {Ease::InOutSine, 0.25f, 0.14644661f, standard},
        {Ease::InQuad, 0.5f, 0.25f, standard},
        {Ease::OutQuad, 0.5f, 0.75f, standard},
        {Ease::InOutQuad, 0.25f, 0.125f, standard},
        {Ease::InOutQuad, 0.75f, 0.875f, standard},
        {Ease::InCubic, 0.5f, 0.125f, standard},
        {Ease::OutCubic, 0.5f, 0.875f, standard},
        {Ease::InOutCubic, 0.25f, 0.0625f, standard},
        {Ease::InOutCubic, 0.75f, 0.9375f, standard},
        {Ease::InBack, 0.5f, -0.0876975f, standard},  // 0.25 * (2.70158 * 0.5 - 1.70158)
        {Ease::OutBack, 0.5f, 1.0876975f, standard},
        {Ease::InOutBack, 0.25f, -0.0996818f, standard},  // overshoot × 1.525
        {Ease::OutBack, 0.5f, 0.875f, noOvershoot},       // reduces to the cubic
        {Ease::InElastic, 0.5f, -0.015625f, standard},    // -2^-5 sin(pi/6)
        {Ease::OutElastic, 0.5f, 1.015625f, standard},    // 2^-5 sin(5pi/6) + 1
        {Ease::InOutElastic, 0.25f, 0.01196944f, standard},
        {Ease::OutElastic, 0.25f, 1.1767767f, wide},  // shift 1/24: 2 * 2^-2.5 * sin(5pi/6) + 1
        {Ease::OutBounce, 0.2f, 0.3025f, standard},   // 7.5625 t^2
        {Ease::OutBounce, 0.5f, 0.765625f, standard},
        {Ease::InBounce, 0.5f, 0.234375f, standard},
        {Ease::InOutBounce, 0.25f, 0.1171875f, standard},
        {Ease::InOutBounce, 0.75f, 0.8828125f, standard},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Easing::Evaluate(c.ease, c.t, c.params), c.expected, 2e-6f)
            << *NamesOf<Ease>().Name(c.ease) << " at " << c.t;
}

TEST(Easing, EveryCurveStartsAtZeroAndEndsExactlyAtOne) {
    for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
        Ease e = static_cast<Ease>(i);
        EXPECT_EQ(Easing::Evaluate(e, 0), 0.f) << *NamesOf<Ease>().Name(e);
        EXPECT_EQ(Easing::Evaluate(e, 1), 1.f) << *NamesOf<Ease>().Name(e);
        EXPECT_EQ(Easing::Evaluate(e, 1.5f), 1.f) << *NamesOf<Ease>().Name(e);
        // Continuous at the ends: no jump next to 0 or 1.
        EXPECT_NEAR(Easing::Evaluate(e, 1e-4f), 0.f, 5e-3f) << *NamesOf<Ease>().Name(e);
        EXPECT_NEAR(Easing::Evaluate(e, 1 - 1e-4f), 1.f, 5e-3f) << *NamesOf<Ease>().Name(e);
    }
}

}  // namespace
}  // namespace engine
