/*
 * Answers with constants: stopping does nothing and the splash is finished.
 */
#include "framework/bootstrap/SplashScreen.h"

namespace VeskoFramework {

void SplashScreen::Stop(StopBehavior) {}

bool SplashScreen::isFinished() {
    return true;
}

}  // namespace VeskoFramework
