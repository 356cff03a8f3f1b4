// Particle systems: the emission timeline (bursts, rate, loops, stop), determinism of
// the simulation, and world-space text as a colour target of tweens.

#include <gtest/gtest.h>
#include "TestRuntime.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneSerializer.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/fx/TextMesh.h"
#include "engine/tween/ColorTweens.h"

namespace engine {
namespace {

class ParticleTest : public ::testing::Test {
protected:
    static constexpr double kDt = 0.05;
    Runtime rt{vesko::test::QuietOptions()};
    GameObject* go = GameObject::Create("Effect");

    // A system set up before it first plays (like one read from a scene).
    ParticleSystem* Make(void (*setup)(ParticleSystem&)) {
        go->SetActive(false);
        auto* ps = go->AddComponent<ParticleSystem>();
        setup(*ps);
        go->SetActive(true);
        return ps;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) rt.Step(kDt);
    }
};

TEST_F(ParticleTest, ParticlesKeepTheTintTheyWereBornWithAndShrinkOverTheirLife) {
    const Color tints[] = {Color{1, 0, 0, 1}, Color{0, 1, 0, 1}, Color{0, 0, 1, 1}};
    ParticleSystem* ps = Make([](ParticleSystem& p) {
        p.loop = false;
        p.playOnAwake = false;
        p.rateOverTime = 0;
        p.startLifetime = 1;
        p.startSpeed = 0;
        p.startSize = 2;
        p.endSizeScale = 0.25f;
        p.startColors = {Color{1, 0, 0, 1}, Color{0, 1, 0, 1}, Color{0, 0, 1, 1}};
    });
    ps->Emit(60);
    auto born = ps->Particles();
    ASSERT_EQ(born.size(), 60u);
    int seen[3] = {};
    for (auto& p : born) {
        EXPECT_FLOAT_EQ(p.size, 2);
        int k = 0;
        while (k < 3 && !(p.color == tints[k])) ++k;
        ASSERT_LT(k, 3) << "only the listed tints";
        ++seen[k];
    }
    for (int n : seen) EXPECT_GT(n, 0) << "each tint comes up";
    // A later change of the start colour leaves the living particles as they were born.
    ps->startColor = Color{1, 1, 1, 1};
    Frames(10);  // half their life: halfway from 2 to 0.5
    auto later = ps->Particles();
    ASSERT_EQ(later.size(), born.size());
    for (size_t i = 0; i < later.size(); ++i) {
        EXPECT_EQ(later[i].color, born[i].color);
        EXPECT_NEAR(later[i].size, 1.25f, 1e-4f);
    }
}

TEST_F(ParticleTest, BurstsThenDeathThenTheStopAction) {
    ParticleSystem* ps = Make([](ParticleSystem& p) {
        p.duration = 1;
        p.loop = false;
        p.rateOverTime = 0;
        p.startLifetime = 1;
        p.startSpeed = 0;
        p.bursts = {{0, 5, 1, 0}, {0.5f, 3, 2, 0.2f}};  // 5 at 0; 3 at 0.5 and 3 at 0.7
        p.stopAction = ParticleSystemStopAction::Destroy;
    });
    EXPECT_TRUE(ps->isPlaying());  // played on becoming active
    Frames(1);
    EXPECT_EQ(ps->particleCount(), 5);
    Frames(9);  // 0.5 s
    EXPECT_EQ(ps->particleCount(), 8);
    Frames(4);  // 0.7 s
    EXPECT_EQ(ps->particleCount(), 11);
    Frames(6);  // 1.0 s: the cycle is over
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying());  // particles still alive
    Frames(5);                     // 1.25 s: the first burst has lived its second
    EXPECT_EQ(ps->particleCount(), 6);
    Ref<GameObject> alive(go);
    Frames(10);  // 1.75 s: all gone, and with them the object
    EXPECT_FALSE(alive);
}

TEST_F(ParticleTest, LoopingRateAndBurstsRepeatUntilStopped) {
    ParticleSystem* ps = Make([](ParticleSystem& p) {
        p.duration = 0.52f;
        p.rateOverTime = 10;
        p.startLifetime = 10;
        p.bursts = {{0, 4, 1, 0}};
    });
    Frames(20);  // 1 s: two cycles begun, each with a burst of 4, and 10 from the rate
    EXPECT_EQ(ps->particleCount(), 2 * 4 + 10);
    ps->Pause();
    Frames(10);
    EXPECT_EQ(ps->particleCount(), 18);
    EXPECT_TRUE(ps->isPaused());
    EXPECT_FALSE(ps->isPlaying());
    ps->Play();  // resumes: the third cycle starts (at 1.04 s) with its burst
    Frames(1);
    EXPECT_EQ(ps->particleCount(), 18 + 4);
    ps->Stop();
    Frames(20);
    EXPECT_EQ(ps->particleCount(), 22);  // alive but no more emitted
    EXPECT_TRUE(ps->isPlaying());
    ps->Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_TRUE(ps->isStopped());
    ps->Emit(3);  // even a stopped system emits on request
    EXPECT_EQ(ps->particleCount(), 3);
}

TEST_F(ParticleTest, SimulationIsDeterministicAndFollowsTheCone) {
    auto setup = [](ParticleSystem& p) {
        p.loop = false;
        p.rateOverTime = 0;
        p.bursts = {{0, 50, 1, 0}};
        p.startSpeed = 4;
        p.shapeRadius = 0;
        p.shapeAngle = 25;
        p.simulationSpace = ParticleSystemSimulationSpace::World;
        p.playOnAwake = false;
    };
    ParticleSystem* a = Make(setup);
    GameObject* other = GameObject::Create("Other");
    other->SetActive(false);
    ParticleSystem* b = other->AddComponent<ParticleSystem>();
    setup(*b);
    other->SetActive(true);
    a->Simulate(0.5f, true);
    b->Simulate(0.5f, true);
    auto pa = a->Particles(), pb = b->Particles();
    ASSERT_EQ(pa.size(), 50u);
    for (size_t i = 0; i < pa.size(); ++i) EXPECT_EQ(pa[i].position, pb[i].position);
    // 2 m out along a cone of 25° about the forward axis (+z).
    for (auto& p : pa) {
        EXPECT_NEAR(p.position.magnitude(), 2.f, 1e-4f);
        EXPECT_GE(p.position.z, 2.f * std::cos(25 * kDeg2Rad) - 1e-4f);
    }
    b->randomSeed = 7;
    b->Simulate(0.5f, true);
    EXPECT_NE(b->Particles()[0].position, pa[0].position);

    // Local simulation moves with the object; gravity pulls down in the world.
    a->simulationSpace = ParticleSystemSimulationSpace::Local;
    a->gravityModifier = 1;
    a->startSpeed = 0;
    a->Simulate(0, true);
    go->transform()->SetPosition({10, 0, 0});
    go->transform()->SetEulerAngles({0, 90, 0});
    a->Simulate(1);
    for (auto& p : a->Particles()) {
        EXPECT_NEAR(p.position.x, 10, 1e-3f);
        EXPECT_NEAR(p.position.y, -9.81f, 1e-3f);
    }
}

TEST(TextMesh, IsAColourTargetForFadesAndColourTweens) {
    Runtime rt(vesko::test::QuietOptions());
    auto* label = GameObject::Create("Timer")->AddComponent<TextMesh>();
    label->text = "01:00";
    label->color = {1, 1, 1, 1};
    DOFade(label, 0, 1).SetEase(Ease::Linear);
    for (int i = 0; i < 10; ++i) rt.Step(0.05);
    EXPECT_NEAR(label->color.a, 0.5f, 1e-4f);
    label->color.r = 0;  // a colour change meanwhile survives the fade
    for (int i = 0; i < 10; ++i) rt.Step(0.05);
    EXPECT_EQ(label->color, (Color{0, 1, 1, 0}));
    DOColor(label, Color::red(), 0.5f);
    for (int i = 0; i < 10; ++i) rt.Step(0.05);
    EXPECT_EQ(label->color, Color::red());
    EXPECT_THROW(DOFade(nullptr, 0, 1), std::invalid_argument);
}

TEST(FxScene, ParticleSystemsAndTextMeshesComeFromSceneData) {
    Runtime rt(vesko::test::QuietOptions());
    auto doc = nlohmann::ordered_json::parse(R"({"objects": [
      {"name": "Explosion", "components": [{"type": "ParticleSystem", "fields": {
        "loop": false, "duration": 0.5, "rateOverTime": 0, "startSize": 0.3, "startColor": "#FFA000FF",
        "bursts": [{"time": 0, "count": 12}], "stopAction": "Disable"}}]},
      {"name": "Timer", "components": [{"type": "TextMesh", "fields": {
        "text": "01:00", "fontSize": 48, "characterSize": 0.1, "anchor": "MiddleCenter", "alignment": "Center"}}]}
    ]})");
    SceneData* scene = rt.world().CreateScene("FxScene", "", -1);
    rt.world().SetActiveScene(scene);
    for (GameObject* root : SceneSerializer::Build(doc, "fx.json", scene)) rt.world().Awaken(root);
    auto* ps = GameObject::Find("Explosion")->GetComponent<ParticleSystem>();
    rt.Step(0.05);
    ASSERT_EQ(ps->particleCount(), 12);
    EXPECT_FLOAT_EQ(ps->Particles()[0].size, 0.3f);
    auto* label = GameObject::Find("Timer")->GetComponent<TextMesh>();
    EXPECT_EQ(label->text, "01:00");
    EXPECT_EQ(label->anchor, TextAnchor::MiddleCenter);
    EXPECT_EQ(label->alignment, TextAlignment::Center);
    for (int i = 0; i < 120; ++i) rt.Step(0.05);
    EXPECT_FALSE(ps->gameObject()->activeSelf());  // finished: its stop action
}

}  // namespace
}  // namespace engine
