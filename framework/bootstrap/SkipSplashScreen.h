#pragma once
// The start-up hook that dismisses the engine's logo splash screen: called once as the
// runtime starts, before the splash would show.

namespace VeskoFramework {

class SkipSplashScreen {
public:
    SkipSplashScreen() = delete;

    // Starts a background task that asks the engine to stop its logo splash at once,
    // without a fade, and returns without waiting for it. The runtime waits for the task
    // when it ends.
    static void Skip();
};

}  // namespace VeskoFramework
