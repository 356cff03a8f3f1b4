// The runtime as the process: start-up functions, singletons and their order.

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "engine/core/RuntimeInitialize.h"
#include "engine/core/Time.h"

using namespace engine;

namespace {

// Treats a Runtime as one run of a process: constructing it runs the start-up functions, and its
// end destroys the singletons made in it. The functions and destructors append to this list, and
// the first test clears it before it compares the order.
std::vector<std::string> g_events;

void BeforeSplash() {
    g_events.push_back("before splash");
}
void BeforeScene() {
    g_events.push_back("before scene load");
}
// Registered in the opposite order to the load types, so the test passes only if the type decides
// who runs first.
VESKO_RUNTIME_INITIALIZE(RuntimeInitializeLoadType::BeforeSceneLoad, &BeforeScene);
VESKO_RUNTIME_INITIALIZE(RuntimeInitializeLoadType::BeforeSplashScreen, &BeforeSplash);

struct First {
    ~First() { g_events.push_back("~First"); }
    int value = 1;
};
struct Second {
    // Asking for First here completes it before Second, so newest-first destruction ends Second
    // while First still exists.
    Second() { Runtime::Current().Singleton<First>(); }
    ~Second() { g_events.push_back("~Second"); }
};

}  // namespace

TEST(RuntimeTest, EachStartRunsStartUpFunctionsAndEndsSingletonsNewestFirst) {
    g_events.clear();
    {
        Runtime rt(enginetest::QuietOptions());
        EXPECT_EQ(g_events, (std::vector<std::string>{"before splash", "before scene load"}));
        rt.Singleton<Second>();
        rt.Singleton<First>().value = 7;
        EXPECT_EQ(rt.Singleton<First>().value, 7);
    }
    EXPECT_EQ(g_events,
              (std::vector<std::string>{"before splash", "before scene load", "~Second", "~First"}));
    Runtime next(enginetest::QuietOptions());
    EXPECT_EQ(next.Singleton<First>().value, 1) << "a new runtime is a new process: statics start over";
    EXPECT_EQ(next.FindSingleton<Second>(), nullptr);
}

TEST(RuntimeTest, SingletonBlocksOfTheSameNameInTwoFilesAreTwoBlocks) {
    Runtime rt(enginetest::QuietOptions());
    rt.Singleton<First>().value = 7;
    EXPECT_EQ(enginetest::OtherFileFirst(rt), 0);
    enginetest::OtherFileFirst(rt, 3);
    EXPECT_EQ(rt.Singleton<First>().value, 7);
    EXPECT_EQ(rt.FindSingleton<First>(), &rt.Singleton<First>());
}

TEST(RuntimeTest, RunStopsAtItsFrameOrTimeLimitOrAtAQuit) {
    Runtime rt(enginetest::QuietOptions());
    rt.Run(0.25, 3, -1);
    EXPECT_EQ(rt.time().frameCount, 3);
    rt.time().timeScale = 0;  // a game paused by its own time scale still ends its run
    // The limit counts unscaled time from the runtime's start: 0.75 s is used, and five more steps
    // of 0.25 reach 2.0, giving frame 8.
    rt.Run(0.25, -1, 2.0);
    EXPECT_EQ(rt.time().frameCount, 8);
    EXPECT_DOUBLE_EQ(rt.time().time, 0.75);
    rt.RequestQuit();
    // With both limits off, only the quit requested above can end this.
    rt.Run(0.25, -1, -1);
    EXPECT_EQ(rt.time().frameCount, 8);
}
