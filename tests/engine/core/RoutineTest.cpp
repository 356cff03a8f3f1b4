// Routines: waits in scaled and real time, nesting, stopping, and their end with the host.

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "engine/core/Reflect.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Time.h"

using namespace engine;
using Journal = std::vector<std::string>;

namespace {

// Drives coroutines frame by frame through a Runtime and checks what they did and in which frame.
// The coroutines append strings to the fixture's Journal; a test starts them on a Behaviour with
// StartCoroutine, calls rt.Step once per frame, then compares the Journal with the expected list.
// Host adds nothing to Behaviour and serves as the owner whose object the routines live and end
// with.
class Host : public Behaviour {
    VESKO_TYPE(Host, Behaviour)
};
VESKO_REGISTER(Host);

// The coroutine frame keeps its own copy of name across waits, but j is a bare pointer, so the
// journal must outlive the routine. With times at 0 the body ends without waiting.
Routine Ticker(Journal* j, std::string name, float seconds, int times, bool realtime) {
    for (int i = 0; i < times; ++i) {
        if (realtime)
            co_await WaitForSecondsRealtime(seconds);
        else
            co_await WaitForSeconds(seconds);
        j->push_back(name + std::to_string(i) + "@" + std::to_string(Time::frameCount()));
    }
}

Routine Child(Journal* j) {
    j->push_back("child start");
    co_await NextFrame();
    j->push_back("child after frame");
    co_await NextFrame();
    j->push_back("child end");
}

Routine Parent(Journal* j) {
    j->push_back("parent start");
    // Child starts inside this expression, and its end resumes Parent in the same frame: two frame
    // waits give @2.
    co_await Child(j);
    j->push_back("parent after child @" + std::to_string(Time::frameCount()));
}

Routine Thrower(Journal* j) {
    j->push_back("before");
    co_await NextFrame();
    throw std::runtime_error("routine failed");
}

Routine PhaseProbe(Journal* j) {
    co_await WaitForFixedUpdate();
    j->push_back("fixed");
    co_await WaitForEndOfFrame();
    j->push_back("end of frame");
    co_await WaitUntil([] { return Time::frameCount() >= 4; });
    j->push_back("until @" + std::to_string(Time::frameCount()));
}

class RoutineTest : public ::testing::Test {
protected:
    // rt comes first because members are built in this order and Create needs a running Runtime.
    Runtime rt{enginetest::QuietOptions()};
    Host* host = GameObject::Create("host")->AddComponent<Host>();
    Journal j;
};

}  // namespace

TEST_F(RoutineTest, ScaledWaitsFreezeAtTimeScaleZeroRealtimeWaitsDoNot) {
    const double dt = 1.0 / 64;  // exact in binary, so frame numbers are exact too
    host->StartCoroutine(Ticker(&j, "scaled", 0.125f, 2, false));
    host->StartCoroutine(Ticker(&j, "real", 0.125f, 2, true));
    // Set after both first waits have begun, so a scaled wait that is already pending must freeze
    // too. 0.125 s is 8 frames of 1/64 s: the real ticks fall at 8 and 16, while the scaled ones
    // count from frame 30 and fall at 38 and 46.
    Time::timeScale() = 0;
    for (int i = 0; i < 30; ++i) rt.Step(dt);
    EXPECT_EQ(j, (Journal{"real0@8", "real1@16"}));
    Time::timeScale() = 1;
    j.clear();
    for (int i = 0; i < 20; ++i) rt.Step(dt);
    EXPECT_EQ(j, (Journal{"scaled0@38", "scaled1@46"}));
}

TEST_F(RoutineTest, NestedRoutineResumesItsCallerWhenItEnds) {
    host->StartCoroutine(Parent(&j));
    EXPECT_EQ(j, (Journal{"parent start", "child start"})) << "a routine runs up to its first wait at once";
    rt.Step(0.01);
    rt.Step(0.01);
    EXPECT_EQ(j, (Journal{"parent start", "child start", "child after frame", "child end",
                          "parent after child @2"}));
    EXPECT_EQ(rt.routines().running(), 0u);
}

TEST_F(RoutineTest, StopByHandleIsSafeTwiceAndAfterTheEnd) {
    Coroutine c = host->StartCoroutine(Ticker(&j, "t", 0.01f, 100, false));
    // 0.011 s is just over the 0.01 s wait, so one frame yields one tick.
    rt.Step(0.011);
    host->StopCoroutine(c);
    host->StopCoroutine(c);
    EXPECT_FALSE(c.IsRunning());
    for (int i = 0; i < 5; ++i) rt.Step(0.011);
    EXPECT_EQ(j.size(), 1u);
    // With no ticks to make, the routine is over before StartCoroutine returns.
    Coroutine done = host->StartCoroutine(Ticker(&j, "once", 0, 0, false));
    EXPECT_FALSE(done.IsRunning());
    host->StopCoroutine(done);
    host->StopCoroutine(Coroutine{});
}

TEST_F(RoutineTest, RoutinesEndWithTheirHostsObject) {
    Host* other = GameObject::Create("other")->AddComponent<Host>();
    Coroutine a = host->StartCoroutine(Ticker(&j, "a", 0.01f, 100, false));
    Coroutine b = other->StartCoroutine(Ticker(&j, "b", 0.01f, 100, false));
    rt.Step(0.011);
    host->gameObject()->SetActive(false);
    Destroy(other->gameObject());
    rt.Step(0.011);  // b still runs this frame; the object goes at its end
    EXPECT_FALSE(a.IsRunning());
    EXPECT_FALSE(b.IsRunning());
    size_t seen = j.size();
    host->gameObject()->SetActive(true);
    for (int i = 0; i < 5; ++i) rt.Step(0.011);
    EXPECT_EQ(j.size(), seen) << "deactivation stops routines for good";
    EXPECT_EQ(rt.routines().running(), 0u);

    LogCapture log(rt.log());
    host->gameObject()->SetActive(false);
    // A refused start gives back a false handle and a log line, not an exception.
    EXPECT_FALSE(host->StartCoroutine(Ticker(&j, "x", 0, 1, false)));
    EXPECT_TRUE(log.Contains("inactive"));
}

TEST_F(RoutineTest, ExceptionEndsOnlyThatRoutine) {
    LogCapture log(rt.log());
    Coroutine bad = host->StartCoroutine(Thrower(&j));
    Coroutine good = host->StartCoroutine(Ticker(&j, "g", 0.01f, 3, false));
    // Both routines are resumed in frame 1; the throw there must not cost g its tick g0@1.
    for (int i = 0; i < 4; ++i) rt.Step(0.011);
    EXPECT_FALSE(bad.IsRunning());
    EXPECT_TRUE(log.Contains("routine failed"));
    EXPECT_EQ(j, (Journal{"before", "g0@1", "g1@2", "g2@3"}));
}

TEST_F(RoutineTest, FixedEndOfFrameAndUntilWaitsResumeInTheirPhases) {
    host->StartCoroutine(PhaseProbe(&j));
    rt.Step(0.02);  // one fixed step, then end of frame
    EXPECT_EQ(j, (Journal{"fixed", "end of frame"}));
    rt.Step(0.01);
    rt.Step(0.01);
    rt.Step(0.01);
    EXPECT_EQ(j.back(), "until @4");
}

TEST_F(RoutineTest, RoutineCanStopItself) {
    struct Self {
        static Routine Run(Behaviour* b, Coroutine* me, Journal* j) {
            // me is assigned when StartCoroutine returns, which is after the body has run to its
            // first wait. Without this wait *me would still be an empty handle.
            co_await NextFrame();
            j->push_back("stopping");
            // The body runs on after this call; the stop takes hold at the next wait.
            b->StopCoroutine(*me);
            co_await NextFrame();
            j->push_back("never");
        }
    };
    Coroutine me;
    me = host->StartCoroutine(Self::Run(host, &me, &j));
    for (int i = 0; i < 3; ++i) rt.Step(0.01);
    EXPECT_EQ(j, (Journal{"stopping"}));
    EXPECT_FALSE(me.IsRunning());
}
