// Tweeners and sequences driven by real frames: easing through a sequence, loops,
// killing, dying with the target, time scale, and the timeline of a sequence.

#include <gtest/gtest.h>
#include "TestRuntime.h"

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "engine/tween/Tweens.h"

namespace engine {
namespace {

class TweenTest : public ::testing::Test {
protected:
    static constexpr double kDt = 0.05;
    Runtime rt{vesko::test::QuietOptions()};
    GameObject* go = GameObject::Create("Target");
    Transform* t = go->transform();

    void Frames(int n) {
        for (int i = 0; i < n; ++i) rt.Step(kDt);
    }
    // Runs `seconds` of frames of kDt.
    void Play(double seconds) { Frames(static_cast<int>(seconds / kDt + 0.5)); }
};

TEST_F(TweenTest, OutBackThenInBackScalePulseOvershootsAndEndsOnItsStartScale) {
    t->SetLocalScale({1, 1, 1});
    int completed = 0;
    Sequence pulse = Tweens::Sequence();
    pulse.Append(DOScale(t, 1.2f, 0.5f).SetEase(Ease::OutBack))
        .Append(DOScale(t, 1.f, 0.5f).SetEase(Ease::InBack))
        .OnComplete([&] { ++completed; });
    float peak = 0;
    for (int i = 0; i < 10; ++i) {
        rt.Step(kDt);
        peak = std::max(peak, t->localScale().x);
    }
    EXPECT_GT(peak, 1.2f + 0.01f);  // out-back overshoots its end, then settles on it
    EXPECT_NEAR(t->localScale().x, 1.2f, 1e-5f);
    // The return starts from where the first step ended (captured when reached):
    // in-back first pulls further out, 1.2 - 0.2 × InBack(0.5).
    Play(0.25);
    EXPECT_NEAR(t->localScale().y, 1.2f + 0.2f * 0.0876975f, 1e-4f);
    EXPECT_TRUE(pulse.IsPlaying());
    Play(0.25);
    EXPECT_EQ(t->localScale(), Vector3(1, 1, 1));
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(pulse.IsActive());
    Play(0.5);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, YoyoLoopsGoBackAndForthAndEndOnTheStartAfterAnEvenCount) {
    int steps = 0;
    Tweener move =
        DOMove(t, {1, 0, 0}, 1.f).SetEase(Ease::Linear).SetLoops(4, LoopType::Yoyo).OnStepComplete([&] {
            ++steps;
        });
    const float expected[] = {0.5f, 1.f, 0.5f, 0.f, 0.5f, 1.f, 0.5f, 0.f};
    for (float x : expected) {
        Play(0.5);
        EXPECT_NEAR(t->position().x, x, 1e-4f) << "at " << rt.time().time;
    }
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(t->position(), Vector3(0, 0, 0));
    EXPECT_FALSE(move.IsActive());
}

TEST_F(TweenTest, EndlessYoyoSequenceKeepsGoingUntilKilled) {
    // The alarm pulse: up in 0.3 s, back in 0.3 s, each repetition forward then backward.
    Sequence alarm = Tweens::Sequence();
    alarm.Append(DOScale(t, 1.1f, 0.3f).SetEase(Ease::Linear))
        .Append(DOScale(t, 1.f, 0.3f).SetEase(Ease::Linear))
        .SetLoops(-1, LoopType::Yoyo);
    Play(0.3);
    EXPECT_NEAR(t->localScale().x, 1.1f, 1e-4f);
    Play(0.45);  // 0.75 s: the second loop, played backwards, is 0.15 s in
    EXPECT_NEAR(t->localScale().x, 1.05f, 1e-4f);
    Play(100);
    EXPECT_TRUE(alarm.IsPlaying());
    EXPECT_GT(alarm.CompletedLoops(), 150);
    float before = t->localScale().x;
    EXPECT_GE(before, 1.f - 1e-5f);
    EXPECT_LE(before, 1.1f + 1e-5f);
    alarm.Kill(true);  // nothing to complete on an endless tween: it stays where it is
    EXPECT_FALSE(alarm.IsActive());
    Play(1);
    EXPECT_EQ(t->localScale().x, before);
}

TEST_F(TweenTest, KillLeavesTheValueOrCompletes) {
    struct Case {
        bool complete;
        float x;
        int completes;
    };
    for (Case c : {Case{false, 0.5f, 0}, Case{true, 2.f, 1}}) {
        t->SetPosition({0, 0, 0});
        int completes = 0, kills = 0;
        Tweener tw =
            DOMove(t, {2, 0, 0}, 1.f).SetEase(Ease::Linear).OnComplete([&] { ++completes; }).OnKill([&] {
                ++kills;
            });
        Play(0.25);
        tw.Kill(c.complete);
        EXPECT_NEAR(t->position().x, c.x, 1e-5f) << "complete=" << c.complete;
        EXPECT_EQ(completes, c.completes);
        EXPECT_EQ(kills, 1);
        EXPECT_FALSE(tw.IsActive());
        Play(1);
        EXPECT_NEAR(t->position().x, c.x, 1e-5f);
        EXPECT_EQ(completes, c.completes);
        tw.Kill();  // a second kill is nothing
        EXPECT_EQ(kills, 1);
    }
}

TEST_F(TweenTest, ATweenDiesSilentlyWithItsTarget) {
    GameObject* other = GameObject::Create("Other");
    int calls = 0;
    Tweener alone =
        DOScale(t, 3.f, 1.f).OnComplete([&] { ++calls; }).OnKill([&] { ++calls; }).OnUpdate([&] { ++calls; });
    Sequence both = Tweens::Sequence();
    both.Append(DOMove(other->transform(), {1, 1, 1}, 0.5f)).Append(DOMove(t, {5, 0, 0}, 0.5f));
    both.OnComplete([&] { ++calls; });
    Play(0.2);
    Destroy(go);
    rt.Step(kDt);  // the object lives to the end of this frame, its tweens with it
    calls = 0;
    Play(2);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(alone.IsActive());
    EXPECT_FALSE(both.IsActive());  // a nested tween's target went with it
    EXPECT_EQ(Tweens::TotalPlayingTweens(), 0);
    // Controlling the dead tween does nothing.
    alone.Complete();
    alone.Restart();
    EXPECT_EQ(calls, 0);
}

TEST_F(TweenTest, KillByTargetReachesOnlyThatTargetsRootTweens) {
    GameObject* other = GameObject::Create("Other");
    Tweener a = DOMove(t, {1, 0, 0}, 1.f);
    Tweener b = DOScale(t, 2.f, 1.f);
    Tweener c = DOMove(other->transform(), {1, 0, 0}, 1.f);
    Play(0.1);
    EXPECT_TRUE(Tweens::IsTweening(t));
    EXPECT_EQ(Tweens::Kill(t), 2);
    EXPECT_FALSE(a.IsActive());
    EXPECT_FALSE(b.IsActive());
    EXPECT_TRUE(c.IsPlaying());
    EXPECT_FALSE(Tweens::IsTweening(t));
}

TEST_F(TweenTest, TimeScaleZeroFreezesScaledTweensButNotUnscaledOnes) {
    GameObject* other = GameObject::Create("Other");
    Tweener scaled = DOMove(t, {1, 0, 0}, 0.5f);
    Tweener unscaled = DOMove(other->transform(), {1, 0, 0}, 0.5f).SetUpdate(true);
    Time::timeScale() = 0;
    Play(1);
    EXPECT_EQ(t->position().x, 0.f);
    EXPECT_TRUE(scaled.IsPlaying());
    EXPECT_EQ(other->transform()->position().x, 1.f);
    EXPECT_FALSE(unscaled.IsActive());
    Time::timeScale() = 2;
    Play(0.25);
    EXPECT_EQ(t->position().x, 1.f);
}

TEST_F(TweenTest, StartValuesAreCapturedWhenTheDelayEnds) {
    Tweener tw = DOMove(t, {10, 0, 0}, 1.f).SetEase(Ease::Linear).SetDelay(0.5f);
    Play(0.25);
    EXPECT_FALSE(tw.IsInitialized());
    t->SetPosition({4, 0, 0});  // moved by someone else while the tween waits
    Play(0.25);
    EXPECT_TRUE(tw.IsInitialized());
    Play(0.5);
    EXPECT_NEAR(t->position().x, 7.f, 1e-4f);  // halfway from 4, not from 0
}

TEST_F(TweenTest, FromRelativeIncrementalAndShortRotation) {
    t->SetPosition({2, 0, 0});
    DOMove(t, {5, 0, 0}, 1.f).From();
    EXPECT_EQ(t->position().x, 5.f);  // a from-tween shows its start at once
    Play(1);
    EXPECT_EQ(t->position().x, 2.f);

    DOMove(t, {1, 0, 0}, 1.f).SetRelative();
    Play(1);
    EXPECT_NEAR(t->position().x, 3.f, 1e-5f);

    DOMove(t, {4, 0, 0}, 0.5f).SetEase(Ease::Linear).SetLoops(3, LoopType::Incremental);
    Play(1.5);
    EXPECT_NEAR(t->position().x, 6.f, 1e-4f);  // 3 → 4, 4 → 5, 5 → 6

    t->SetEulerAngles({0, 350, 0});
    DORotate(t, {0, 10, 0}, 1.f).SetEase(Ease::Linear);
    Play(0.5);
    float y = t->eulerAngles().y;
    EXPECT_TRUE(y < 0.1f || y > 359.9f) << y;  // through 0, not back through 180
}

TEST_F(TweenTest, PauseGotoRestartAndCallbackOrder) {
    std::vector<std::string> calls;
    Tweener tw = DOMove(t, {1, 0, 0}, 1.f)
                     .SetEase(Ease::Linear)
                     .SetAutoKill(false)
                     .OnStart([&] { calls.push_back("start"); })
                     .OnPause([&] { calls.push_back("pause"); })
                     .OnPlay([&] { calls.push_back("play"); })
                     .OnComplete([&] { calls.push_back("complete"); });
    Play(0.2);
    tw.Pause();
    Play(0.5);
    EXPECT_NEAR(t->position().x, 0.2f, 1e-4f);
    tw.Goto(0.75f, true);
    EXPECT_NEAR(t->position().x, 0.75f, 1e-4f);
    Play(0.25);
    EXPECT_TRUE(tw.IsComplete());
    EXPECT_TRUE(tw.IsActive());  // no auto-kill: it can play again
    tw.Restart();
    EXPECT_EQ(t->position().x, 0.f);
    Play(1);
    EXPECT_EQ(t->position().x, 1.f);
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "pause", "play", "complete", "complete"}));
}

TEST_F(TweenTest, SequenceTimelineWithJoinIntervalCallbackInsertAndRestartLoops) {
    std::vector<std::string> calls;
    Sequence s = Tweens::Sequence();
    s.Append(DOMove(t, {1, 0, 0}, 1.f).SetEase(Ease::Linear))
        .Join(DOScale(t, 2.f, 0.5f).SetEase(Ease::Linear))
        .AppendInterval(0.5f)
        .AppendCallback([&] { calls.push_back("cb@" + std::to_string(rt.time().frameCount)); })
        .Append(DOLocalRotate(t, {0, 90, 0}, 1.f).SetEase(Ease::Linear))
        .Insert(0.5f, DOMove(t, {1, 3, 0}, 0.5f).SetEase(Ease::Linear))
        .PrependCallback([&] { calls.push_back("first"); })
        .SetLoops(2, LoopType::Restart);
    EXPECT_FLOAT_EQ(s.Duration(false), 2.5f);
    EXPECT_FLOAT_EQ(s.Duration(), 5.f);
    Play(0.5);
    EXPECT_NEAR(t->localScale().x, 2.f, 1e-4f);  // the joined tween ran alongside the first
    EXPECT_NEAR(t->position().x, 0.5f, 1e-4f);
    Play(0.25);
    // Both moves write the position; the inserted one, reached later, starts from where
    // the first had put it (0.5, 0) and wins the frame.
    EXPECT_NEAR(t->position().y, 1.5f, 1e-3f);
    Play(1.25);
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], "first");
    EXPECT_EQ(calls[1], "cb@30");  // at 1.5 s
    EXPECT_NEAR(t->localEulerAngles().y, 45.f, 1e-2f);
    Play(0.5);  // 2.5 s: the second loop starts again from the first loop's start
    EXPECT_NEAR(t->localScale().x, 1.f, 1e-4f);
    EXPECT_NEAR(t->localEulerAngles().y, 0.f, 1e-2f);
    Play(2.5);
    EXPECT_EQ(calls.size(), 4u);
    EXPECT_FALSE(s.IsActive());
    EXPECT_NEAR(t->localEulerAngles().y, 90.f, 1e-2f);
}

TEST_F(TweenTest, MisuseIsReportedAndChangesNothing) {
    LogCapture log(rt.log());
    Sequence s = Tweens::Sequence();
    Tweener inner = DOMove(t, {1, 0, 0}, 1.f);
    s.Append(inner);
    Play(0.1);
    s.Append(DOScale(t, 2.f, 1.f));
    EXPECT_TRUE(log.Contains("Sequence.Insert: the sequence has already started"));
    EXPECT_FLOAT_EQ(s.Duration(), 1.f);
    inner.Kill();
    EXPECT_TRUE(log.Contains("Tween.Kill: a tween inside a sequence is controlled by its sequence"));
    EXPECT_TRUE(inner.IsActive());
    Sequence endless = Tweens::Sequence();
    endless.Append(DOScale(t, 2.f, 1.f).SetLoops(-1));
    EXPECT_TRUE(log.Contains("endless loops cannot be inside a sequence"));
    EXPECT_THROW(DOMove(nullptr, {1, 0, 0}, 1.f), std::invalid_argument);
    EXPECT_THROW(DOMove(t, {1, 0, 0}, -1.f), std::invalid_argument);
    // A throwing callback is logged and the tween carries on.
    Transform* other = GameObject::Create("Other")->transform();
    DOMove(other, {0, 0, 9}, 0.1f).OnStart([] { throw std::runtime_error("boom"); });
    Play(0.2);
    EXPECT_TRUE(log.Contains("Exception in a tween callback: boom"));
    EXPECT_EQ(other->position().z, 9.f);
}

}  // namespace
}  // namespace engine
