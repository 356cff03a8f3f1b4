#include "framework/bootstrap/SkipSplashScreen.h"

#include <functional>
#include <future>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/core/RuntimeInitialize.h"
#include "framework/bootstrap/SplashScreen.h"

namespace VeskoFramework {
namespace {
struct State {
    // Made on the first call and kept, like the task's delegate.
    std::function<void()> task;
    // The futures' destructors wait for the tasks when the runtime ends.
    std::vector<std::future<void>> running;
};
}  // namespace

void SkipSplashScreen::Skip() {
    State& s = engine::Runtime::Current().Singleton<State>();
    if (!s.task) s.task = [] { SplashScreen::Stop(SplashScreen::StopBehavior::StopImmediate); };
    // The task gets its own copy of the delegate: it touches nothing but the splash screen.
    s.running.push_back(std::async(std::launch::async, s.task));
}

VESKO_RUNTIME_INITIALIZE(engine::RuntimeInitializeLoadType::BeforeSplashScreen, &SkipSplashScreen::Skip);

}  // namespace VeskoFramework
