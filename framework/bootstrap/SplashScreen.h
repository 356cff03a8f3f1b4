#pragma once
// The engine's logo splash screen as start-up code reaches it. This engine shows no logo
// splash, so there is never one to stop: Stop answers at once, from any thread, and the
// splash always reads as finished.

namespace VeskoFramework {

class SplashScreen {
public:
    SplashScreen() = delete;

    enum class StopBehavior { StopImmediate, FadeOut };

    static void Stop(StopBehavior behavior);
    static bool isFinished();
};

}  // namespace VeskoFramework
