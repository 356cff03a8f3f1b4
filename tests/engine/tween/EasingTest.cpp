// The easing curves against values worked out by hand from their formulas.

#include "engine/tween/Easing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "TestFiles.h"
#include "TestRuntime.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneSerializer.h"
#include "engine/core/World.h"

namespace engine {
namespace {

// Works through a table of curve, input and expected output, so a changed formula fails at the row
// of its curve. The in-out curves mostly have a point in each half, because the two halves are
// separate branches of the formula.
TEST(Easing, SpotValues) {
    struct Case {
        Ease ease;
        float t;
        float expected;
        // Only the back curves (overshoot) and the elastic ones (amplitude, period) have rows that
        // depart from the defaults.
        EaseParams params;
    };
    // The expected values of the standard rows depend on the defaults of EaseParams: OutBack with
    // overshoot 1.70158, OutElastic with amplitude 1 and period 0.3. Changing a default breaks
    // those rows even when the formulas are untouched.
    const EaseParams standard;
    EaseParams noOvershoot;
    noOvershoot.overshoot = 0;
    // An amplitude above 1 changes the phase shift to period / 2pi * asin(1 / amplitude): 0.5 /
    // 2pi * pi/6 = 1/24. At t = 0.25 the angle is then (1/4 - 1/24) * 4pi = 5pi/6.
    EaseParams wide;
    wide.amplitude = 2;
    wide.period = 0.5f;
    // The bounce rows derive from one another: OutBounce(0.5) = 0.765625, so InBounce(0.5) = 1 -
    // 0.765625 = 0.234375, and InOutBounce(0.25) is half of that, 0.1171875.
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
        {Ease::InQuart, 0.5f, 0.0625f, standard},
        {Ease::InQuart, 0.8f, 0.4096f, standard},
        {Ease::OutQuart, 0.5f, 0.9375f, standard},  // 1 - (t - 1)^4
        {Ease::OutQuart, 0.2f, 0.5904f, standard},
        {Ease::InOutQuart, 0.25f, 0.03125f, standard},  // 8 t^4
        {Ease::InOutQuart, 0.75f, 0.96875f, standard},
        {Ease::InQuint, 0.5f, 0.03125f, standard},
        {Ease::InQuint, 0.6f, 0.07776f, standard},
        {Ease::OutQuint, 0.5f, 0.96875f, standard},  // (t - 1)^5 + 1
        {Ease::OutQuint, 0.2f, 0.67232f, standard},
        {Ease::InOutQuint, 0.25f, 0.015625f, standard},  // 16 t^5
        {Ease::InOutQuint, 0.75f, 0.984375f, standard},
        {Ease::InExpo, 0.5f, 0.03125f, standard},  // 2^(10 (t - 1))
        {Ease::InExpo, 0.9f, 0.5f, standard},
        {Ease::OutExpo, 0.5f, 0.96875f, standard},  // 1 - 2^(-10 t)
        {Ease::OutExpo, 0.1f, 0.5f, standard},
        {Ease::InOutExpo, 0.25f, 0.015625f, standard},  // 2^(20 t - 10) / 2
        {Ease::InOutExpo, 0.75f, 0.984375f, standard},
        {Ease::InCirc, 0.5f, 0.13397460f, standard},  // 1 - sqrt(1 - t^2)
        {Ease::InCirc, 0.6f, 0.2f, standard},
        {Ease::OutCirc, 0.5f, 0.86602540f, standard},  // sqrt(1 - (t - 1)^2)
        {Ease::OutCirc, 0.4f, 0.8f, standard},
        {Ease::InOutCirc, 0.25f, 0.06698730f, standard},  // (1 - sqrt(1 - 4 t^2)) / 2
        {Ease::InOutCirc, 0.75f, 0.93301270f, standard},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Easing::Evaluate(c.ease, c.t, c.params), c.expected, 2e-6f)
            << *NamesOf<Ease>().Name(c.ease) << " at " << c.t;
}

TEST(Easing, EveryCurveStartsAtZeroAndEndsExactlyAtOne) {
    // Walks the enum by number, so it relies on contiguous values from 0. A curve added after
    // InOutCirc is not covered until this bound moves.
    for (int i = 0; i <= static_cast<int>(Ease::InOutCirc); ++i) {
        Ease e = static_cast<Ease>(i);
        // Compared exactly on purpose: the plain formula of InExpo gives 2^-10, about 0.001, at 0,
        // so the ends need their own handling.
        EXPECT_EQ(Easing::Evaluate(e, 0), 0.f) << *NamesOf<Ease>().Name(e);
        EXPECT_EQ(Easing::Evaluate(e, 1), 1.f) << *NamesOf<Ease>().Name(e);
        // Input past the end holds the final value instead of extrapolating.
        EXPECT_EQ(Easing::Evaluate(e, 1.5f), 1.f) << *NamesOf<Ease>().Name(e);
        // Continuous at the ends: no jump next to 0 or 1 (the circular curves are steep there).
        EXPECT_NEAR(Easing::Evaluate(e, 1e-6f), 0.f, 5e-3f) << *NamesOf<Ease>().Name(e);
        // The tolerance has to admit steep curves: InCirc here is about 1 - sqrt(2e-6) = 0.9986.
        EXPECT_NEAR(Easing::Evaluate(e, 1 - 1e-6f), 1.f, 5e-3f) << *NamesOf<Ease>().Name(e);
    }
}

// A curve named in a file that the kit does not have is an error naming the file, the
// object and the field, for scenes and templates alike.
TEST(Easing, UnknownCurveNameInAFileIsAnErrorNamingTheFile) {
    std::filesystem::path dir = vesko::test::TempDir("vesko-easing");
    {
        Runtime rt(vesko::test::QuietOptions(dir / "data"));
        // Both loaders get this same object, so the scene and the template fail on the same value.
        const std::string object = R"({"name":"Panel","components":[{"type":"UITransition",
            "fields":{"outEase":"InQuartic"}}]})";
        // Stays empty if nothing is thrown, and the searches below then fail, so a missing error
        // is caught too.
        std::string sceneError;
        try {
            // The path is only a label for the message here; the JSON is parsed in memory.
            SceneSerializer::Build(nlohmann::ordered_json::parse(R"({"objects":[)" + object + "]}"),
                                   "Scenes/Menu.json", rt.world().CreateScene("Menu", "", -1));
        } catch (const SceneFileError& e) {
            sceneError = e.what();
        }
        EXPECT_NE(sceneError.find("Scenes/Menu.json"), std::string::npos) << sceneError;
        EXPECT_NE(sceneError.find("outEase"), std::string::npos) << sceneError;
        EXPECT_NE(sceneError.find("\"InQuartic\" is not one of"), std::string::npos) << sceneError;

        // The template loader takes a path, so this one has to exist on disk.
        vesko::test::WriteFile(dir / "Prefabs/Panel.prefab.json", R"({"objects":[)" + object + "]}");
        std::string templateError;
        try {
            SceneSerializer::LoadTemplateFile(dir / "Prefabs/Panel.prefab.json", "Prefabs/Panel");
        } catch (const std::exception& e) {
            templateError = e.what();
        }
        EXPECT_NE(templateError.find("Panel.prefab.json"), std::string::npos) << templateError;
        EXPECT_NE(templateError.find("\"InQuartic\" is not one of"), std::string::npos) << templateError;
        // The known names of the new curves read back as themselves.
        EXPECT_EQ(NamesOf<Ease>().Parse("InOutCirc"), Ease::InOutCirc);
        EXPECT_EQ(NamesOf<Ease>().Parse("OutQuint"), Ease::OutQuint);
    }
    // Runs after the inner block has destroyed the runtime, whose data directory lies inside this
    // one. The checks above are non-fatal, so a failed one still reaches the cleanup.
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine
