/*
 * Work is started through CoroutineManager, TimerManager or the main-thread queue, and then frames
 * are stepped by hand, so the tests decide exactly how much game time passes. Counters and
 * journals captured by reference record what ran and are compared between frames. By default the
 * work lives on one host object that survives scene loads, and the last test destroys it to see
 * what is refused without it. Tests with worker threads take the manager on the main thread first
 * and step a final frame after joining.
 */
#include "TestRuntime.h"
// Delayed calls, routines by name and the main-thread queue on the framework's routine
// host, and the rules of repeating timers.

#include <gtest/gtest.h>

#include <unistd.h>
#include <any>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "framework/routines/CoroutineManager.h"
#include "framework/routines/GCoroutineMono.h"
#include "framework/routines/MainThreadQueue.h"
#include "framework/routines/TimerManager.h"
#include "framework/routines/TimerObject.h"
#include "framework/utility/UtilityDebug.h"

using namespace VeskoFramework;

namespace {

// At this step 30 frames are half a second and 60 are one second, which is how the frame counts
// below relate to delays and periods.
constexpr double kFrame = 1.0 / 60;

class Routines : public ::testing::Test {
protected:
    Routines() {
        engine::RuntimeOptions o = vesko::test::QuietOptions();
        o.resourcesDir = vesko::test::SceneResources("routines-res", {"One", "Two"});
        rt = std::make_unique<engine::Runtime>(o);
        capture = std::make_unique<engine::LogCapture>(rt->log());
    }
    ~Routines() override {
        // The capture goes first because it was built on the log that the runtime owns.
        capture.reset();
        rt.reset();
    }
    void Frames(int n, double dt = kFrame) {
        for (int i = 0; i < n; ++i) rt->Step(dt);
    }

    std::unique_ptr<engine::Runtime> rt;
    std::unique_ptr<engine::LogCapture> capture;
};

}  // namespace

TEST_F(Routines, DelayCallsOnceAfterItsGameTimeAndFreezesAtTimeScaleZero) {
    int calls = 0;
    CoroutineManager::Instance().Delay(0.5f, [&] { ++calls; });
    Frames(29);  // 0.483 s
    EXPECT_EQ(calls, 0);
    // After 0.483 s the delay has less than one frame to go, so 120 frames in which any game time
    // passed would certainly fire it.
    engine::Time::timeScale() = 0;
    Frames(120);
    EXPECT_EQ(calls, 0) << "no game time passes at time scale 0";
    engine::Time::timeScale() = 1;
    // Two frames bring the total to about 0.517 s. One would land on 0.5 s itself, where rounding
    // of the summed steps could decide either way.
    Frames(2);
    EXPECT_EQ(calls, 1);
    Frames(60);
    EXPECT_EQ(calls, 1);
}

TEST_F(Routines, StopCancelsAPendingDelayAndIsHarmlessOtherwise) {
    CoroutineManager& mgr = CoroutineManager::Instance();
    int stopped = 0, ran = 0;
    engine::Coroutine pending = mgr.Delay(0.2f, [&] { ++stopped; });
    engine::Coroutine done = mgr.Delay(0.1f, [&] { ++ran; });
    // Stopped before any frame has run, so its callback must never be called. An empty handle, a
    // finished delay and one already stopped are all accepted too.
    mgr.Stop(pending);
    mgr.Stop(engine::Coroutine());
    Frames(30);
    mgr.Stop(done);
    mgr.Stop(pending);
    EXPECT_EQ(stopped, 0);
    EXPECT_EQ(ran, 1);
}

TEST_F(Routines, DelayOutlivesASceneChangeAndANullCallbackIsSkipped) {
    engine::SceneManager::LoadScene("One");
    Frames(1);
    int calls = 0;
    CoroutineManager& mgr = CoroutineManager::Instance();
    // The handle is kept because nothing else would show that a delay without a callback still
    // runs to its end.
    engine::Coroutine nothing = mgr.Delay(0.1f, nullptr);
    mgr.Delay(0.3f, [&] { ++calls; });
    // The load is requested while the 0.3 s delay is pending; 30 frames cover both the scene
    // change and the 18 frames the delay needs.
    engine::SceneManager::LoadScene("Two");
    Frames(30);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Two");
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(nothing.IsRunning());
}

TEST_F(Routines, RoutineMethodsStartByName) {
    CoroutineManager& mgr = CoroutineManager::Instance();
    int steps = 0;
    // What is registered is a factory, called when the routine is started by name. The inner
    // lambda takes the pointer as a parameter because parameters are copied into the coroutine's
    // own frame. A capture would live in the temporary lambda object, which is gone by the time
    // the routine resumes.
    mgr.GetRunObject()->AddRoutineMethod("Count", [&steps]() -> engine::Routine {
        return [](int* s) -> engine::Routine {
            ++*s;
            co_await engine::NextFrame();
            ++*s;
        }(&steps);
    });
    engine::Coroutine c = mgr.StartCoroutine("Count");
    // The routine runs up to its first co_await inside StartCoroutine, before any frame is
    // stepped.
    EXPECT_EQ(steps, 1);
    Frames(1);
    EXPECT_EQ(steps, 2);
    EXPECT_FALSE(c.IsRunning());

    // The framework's own errors keep to its channel and its switch.
    Utility::Debug::IsLogFM() = false;
    // The silent attempt comes before the logged one, since the capture keeps earlier messages and
    // the check for absence would fail the other way round.
    EXPECT_FALSE(mgr.StartCoroutine("Missing"));
    EXPECT_FALSE(capture->Contains("Coroutine 'Missing' couldn't be started"));
    Utility::Debug::IsLogFM() = true;
    EXPECT_FALSE(mgr.StartCoroutine("Missing"));
    EXPECT_TRUE(capture->Contains("VKFM.Coroutine 'Missing' couldn't be started"));
}

TEST_F(Routines, MainThreadQueueRunsWhatOtherThreadsPostOnTheMainThread) {
    CoroutineManager& mgr = CoroutineManager::Instance();  // taken on the main thread
    const std::thread::id mainThread = std::this_thread::get_id();
    constexpr int kThreads = 4, kPerThread = 250;
    // Plain integers suffice as long as every action runs on the main thread, which is what
    // offMain verifies; `finished` is written by the workers and has to be atomic.
    int ran = 0, offMain = 0;
    std::atomic<int> finished{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&] {
            for (int i = 0; i < kPerThread; ++i)
                mgr.ExecuteOnMainThread([&] {
                    ++ran;
                    if (std::this_thread::get_id() != mainThread) ++offMain;
                });
            ++finished;
        });
    // Frames keep draining while the workers post.
    while (finished < kThreads) Frames(1);
    for (auto& w : workers) w.join();
    // A worker can post after the last drain and then report itself finished, so one more frame is
    // needed to empty the queue before counting 4 * 250 = 1000 actions.
    Frames(1);
    EXPECT_EQ(ran, kThreads * kPerThread);
    EXPECT_EQ(offMain, 0);
}

namespace {
// Each N gives a distinct type, and so a singleton of its own.
template <int N>
struct Filler {
    int value = N;
};
// Main thread: creates many process singletons, growing the runtime's singleton table.
template <int... N>
void CreateSingletons(engine::Runtime& rt, std::integer_sequence<int, N...>) {
    (rt.Singleton<Filler<N>>(), ...);
}
}  // namespace

TEST_F(Routines, ExecuteOnMainThreadIsSafeFromAnyThreadWhileTheMainThreadCreatesSingletons) {
    CoroutineManager& mgr = CoroutineManager::Instance();
    constexpr int kThreads = 4, kPerThread = 300;
    std::atomic<int> ran{0}, finished{0};
    // A starting gate: the workers spin until it opens, so their posts overlap with the creation
    // of singletons and do not finish while threads are still being started.
    std::atomic<bool> go{false};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&, t] {
            while (!go) std::this_thread::yield();
            for (int i = 0; i < kPerThread; ++i) {
                // Every route: the host's static entry, the queue itself and the manager.
                auto action = [&] { ++ran; };
                if (i % 3 == 0)
                    GCoroutineMono::ExecuteOnMainThread(action);
                else if (i % 3 == 1)
                    MainThreadQueue::Current()->Post(action);
                else
                    mgr.ExecuteOnMainThread(action);
                if (t == 0 && i == kPerThread / 2) std::this_thread::yield();
            }
            ++finished;
        });
    go = true;
    // Runs right after the gate opens and without a frame in between, so posts pile up meanwhile
    // and are drained by the loop below.
    CreateSingletons(*rt, std::make_integer_sequence<int, 256>());
    while (finished < kThreads) Frames(1);
    for (auto& w : workers) w.join();
    Frames(1);
    EXPECT_EQ(ran, kThreads * kPerThread);

    // A poster that outlives the runtime: its queue is gone from view, and what it posts
    // later is dropped instead of reaching a runtime that no longer exists.
    std::shared_ptr<MainThreadQueue> kept = MainThreadQueue::Current();
    ASSERT_EQ(kept, MainThreadQueue::OfCurrentRuntime());
    // Both are released by hand to end the runtime in the middle of the test; the fixture's
    // destructor then resets empty pointers, which does nothing. The shared pointer keeps the
    // queue object itself alive, so a later Post is still a call on a live object.
    capture.reset();
    rt.reset();
    EXPECT_EQ(MainThreadQueue::Current(), nullptr);
    std::thread late([&] {
        kept->Post([&] { ++ran; });
        GCoroutineMono::ExecuteOnMainThread([&] { ++ran; });
    });
    late.join();
    EXPECT_EQ(kept->Count(), 0u);
}

TEST_F(Routines, StopTakesTheRoutineItselfAndAnEmptyRoutineFailsToStart) {
    CoroutineManager& mgr = CoroutineManager::Instance();
    int steps = 0;
    // Endless by design, so only Stop can end it. It captures nothing and takes the counter as a
    // parameter, which the coroutine's frame keeps across suspensions.
    auto counter = [](int* s) -> engine::Routine {
        for (;;) {
            ++*s;
            co_await engine::NextFrame();
        }
    };
    engine::Routine kept = counter(&steps);
    engine::Coroutine handle = mgr.StartCoroutine(kept);
    ASSERT_TRUE(handle.IsRunning());
    Frames(2);
    // One step ran at the start and one in each of the two frames.
    EXPECT_EQ(steps, 3);
    mgr.Stop(kept);
    EXPECT_FALSE(handle.IsRunning());
    Frames(2);
    EXPECT_EQ(steps, 3) << "stopped by the routine it was started from";
    mgr.Stop(kept);  // twice, and routines never started here, do nothing
    mgr.Stop(engine::Routine());
    // Creating a routine does not run its body: the count is still 3 at the end of the test,
    // although this one was made and never started.
    engine::Routine unstarted = counter(&steps);
    mgr.Stop(unstarted);

    // An empty routine (never made, or already handed over) is refused with an error.
    engine::Routine empty;
    EXPECT_FALSE(mgr.StartCoroutine(std::move(empty)));
    EXPECT_FALSE(mgr.StartCoroutine(kept)) << "kept was handed over when it started";
    EXPECT_EQ(capture->Count("Coroutine couldn't be started: the routine is empty"), 2);
    // Goes to the host directly and not through the manager; the third error line shows that both
    // ways in refuse an empty routine.
    EXPECT_FALSE(mgr.GetRunObject()->StartCoroutine(engine::Routine()));
    EXPECT_EQ(capture->Count("Coroutine couldn't be started: the routine is empty"), 3);
    EXPECT_EQ(steps, 3);
}

TEST_F(Routines, MainThreadDrainRunsLatePostsAndStopsAtAThrow) {
    CoroutineManager& mgr = CoroutineManager::Instance();
    std::vector<std::string> journal;
    // The inner post arrives while the queue is being drained and must run in the same frame, not
    // the next.
    mgr.ExecuteOnMainThread([&] {
        journal.push_back("a");
        mgr.ExecuteOnMainThread([&] { journal.push_back("posted during the drain"); });
    });
    Frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "posted during the drain"}));

    journal.clear();
    mgr.ExecuteOnMainThread([&] {
        journal.push_back("thrower");
        throw std::runtime_error("action failed");
    });
    mgr.ExecuteOnMainThread([&] { journal.push_back("after"); });
    Frames(1);
    // The throw ends the drain for this frame but loses nothing: the action behind it stays queued
    // and runs in the next frame, and the thrower is not run again.
    EXPECT_EQ(journal, (std::vector<std::string>{"thrower"}));
    EXPECT_TRUE(capture->Contains("action failed"));
    Frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"thrower", "after"}));
}

// --- timers ---

namespace {
// A snapshot taken inside the callback, because the timer's own values go on changing with later
// frames.
struct Firing {
    int triggerCount;
    float allTime;
    float curTime;
};
}  // namespace

TEST_F(Routines, TimerOnTheHostFiresEachPeriodAndCarriesTheExcess) {
    std::vector<Firing> firings;
    // A null run object puts the timer on the framework's host. The payload is wrapped in
    // std::string because any_cast needs the exact stored type, and a bare literal would be stored
    // as a const char pointer.
    auto timer = TimerManager::Instance().Start(
        [&](TimerObject* t) {
            firings.push_back({t->TriggerCount(), t->AllTime(), t->CurTime()});
        },
        0.1f, nullptr, std::string("payload"));
    ASSERT_TRUE(timer);
    EXPECT_EQ(timer->gameObject()->name, "GCoroutineMono");
    EXPECT_EQ(std::any_cast<std::string>(timer->Custom), "payload");
    EXPECT_TRUE(timer->IsRunning());

    // A frame of 2.5 periods fires once and leaves 1.5 periods for the next one.
    rt->Step(0.25);
    ASSERT_EQ(firings.size(), 1u);
    EXPECT_EQ(firings[0].triggerCount, 1);
    EXPECT_NEAR(firings[0].curTime, 0.15f, 1e-5);
    // The carried 0.15 s becomes 0.16 s, which passes the 0.1 s period and leaves 0.06 s. The
    // frame after that reaches only 0.07 s, so it does not fire.
    rt->Step(0.01);
    ASSERT_EQ(firings.size(), 2u) << "the next frame fires again";
    EXPECT_EQ(firings[1].triggerCount, 2);
    EXPECT_NEAR(firings[1].curTime, 0.06f, 1e-5);
    EXPECT_NEAR(firings[1].allTime, 0.26f, 1e-5);
    rt->Step(0.01);
    EXPECT_EQ(firings.size(), 2u);
}

TEST_F(Routines, ImmediateStartFiresBeforeReturning) {
    std::vector<int> counts;
    // The first firing happens inside this call, before `timer` is assigned, so the callback has
    // to use the pointer it is given.
    auto timer = TimerManager::Instance().ImmediateStart(
        [&](TimerObject* t) { counts.push_back(t->TriggerCount()); }, 1.0f, nullptr, 7);
    EXPECT_EQ(counts, std::vector<int>{1});
    EXPECT_EQ(std::any_cast<int>(timer->Custom), 7);
    // 59 frames are 0.983 s, just short of the period; two more reach 1.017 s and bring the second
    // firing.
    Frames(59);
    EXPECT_EQ(counts, std::vector<int>{1});
    Frames(2);
    EXPECT_EQ(counts, (std::vector<int>{1, 2}));
}

TEST_F(Routines, PauseContinueRestartAndKill) {
    engine::GameObject* owner = engine::GameObject::Create("owner");
    std::vector<Firing> firings;
    auto timer = TimerManager::Instance().Start(
        [&](TimerObject* t) {
            firings.push_back({t->TriggerCount(), t->AllTime(), t->CurTime()});
        },
        1.0f, owner);
    ASSERT_TRUE(timer);
    EXPECT_EQ(timer->gameObject(), owner);
    rt->Step(0.3);
    timer->Pause();
    Frames(3, 0.3);  // 0.9 s paused
    EXPECT_FALSE(timer->IsRunning());
    EXPECT_NEAR(timer->AllTime(), 0.3f, 1e-5) << "no time counts while paused";
    timer->Continue();
    rt->Step(0.3);
    EXPECT_NEAR(timer->CurTime(), 0.6f, 1e-5) << "Continue keeps the time since the last firing";
    EXPECT_TRUE(firings.empty());

    // Restart calls the callback at once, with the trigger count and both times back at zero, so
    // this call does not count as a firing.
    timer->Restart();
    ASSERT_EQ(firings.size(), 1u);
    EXPECT_EQ(firings[0].triggerCount, 0);
    EXPECT_EQ(firings[0].allTime, 0.f);
    EXPECT_EQ(timer->CurTime(), 0.f);

    // Three frames bring the restarted timer to 0.9 s of its 1 s period, so the frame after Kill
    // would have fired it.
    rt->Step(0.3);
    rt->Step(0.3);
    rt->Step(0.3);
    timer->Kill();
    rt->Step(0.3);  // would have reached the period
    EXPECT_EQ(firings.size(), 1u);
    EXPECT_FALSE(timer) << "Kill removes the component";
    EXPECT_NE(engine::GameObject::Find("owner"), nullptr) << "and leaves its object";
}

TEST_F(Routines, TimerRulesAtTheEdges) {
    // A throwing callback leaves the timer running; a period of 0 fires every frame.
    int throws = 0;
    auto thrower = TimerManager::Instance().Start(
        [&](TimerObject*) {
            ++throws;
            throw std::runtime_error("timer callback failed");
        },
        0.f, nullptr);
    Frames(3);
    EXPECT_EQ(throws, 3);
    EXPECT_TRUE(thrower->IsRunning());
    // Killed here because with a period of 0 it would go on throwing in each frame of the checks
    // below.
    thrower->Kill();

    // A timer on an inactive object does not tick.
    engine::GameObject* sleeper = engine::GameObject::Create("sleeper");
    int sleeps = 0;
    auto idle = TimerManager::Instance().Start([&](TimerObject*) { ++sleeps; }, 0.1f, sleeper);
    sleeper->SetActive(false);
    // Half a second would hold about five periods. Once the object is active again, 7 frames give
    // 0.117 s, enough for one firing and well short of a second.
    Frames(30);
    EXPECT_EQ(sleeps, 0);
    sleeper->SetActive(true);
    Frames(7);
    EXPECT_EQ(sleeps, 1);

    // Without a run object and with the host gone there is nowhere to put a timer.
    engine::DestroyImmediate(CoroutineManager::Instance().GetRunObject()->gameObject());
    EXPECT_EQ(CoroutineManager::Instance().GetRunObject(), nullptr);
    EXPECT_FALSE(TimerManager::Instance().Start([](TimerObject*) {}, 1.f, nullptr));
    EXPECT_TRUE(capture->Contains("VKFM.TimerManager.Create.fail runObject not exit"));
    EXPECT_FALSE(CoroutineManager::Instance().Delay(1.f, [] {}));
    CoroutineManager::Instance().Stop(engine::Coroutine());
}
