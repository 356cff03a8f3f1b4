/*
 * Forwards each clock call to the current runtime's TimeState, so the references returned for
 * settings point into that runtime's own state.
 */
#include "engine/core/Time.h"

#include "engine/core/Runtime.h"

namespace engine::Time {

static TimeState& T() {
    return Runtime::Current().time();
}

float deltaTime() {
    TimeState& t = T();
    // The fixed step is scaled here: 0.02 at a timeScale of 0.5 reads as 0.01.
    return t.inFixedStep ? t.fixedDeltaTime * t.timeScale : t.deltaTime;
}
float unscaledDeltaTime() {
    return T().unscaledDeltaTime;
}
float time() {
    // Inside a fixed step, game time is read from the fixed clock.
    return static_cast<float>(T().inFixedStep ? T().fixedTime : T().time);
}
float unscaledTime() {
    return static_cast<float>(T().unscaledTime);
}
float realtimeSinceStartup() {
    return static_cast<float>(T().realtimeSinceStartup);
}
float fixedTime() {
    return static_cast<float>(T().fixedTime);
}
long frameCount() {
    return T().frameCount;
}
float& timeScale() {
    return T().timeScale;
}
float& fixedDeltaTime() {
    return T().fixedDeltaTime;
}
float& maximumDeltaTime() {
    return T().maximumDeltaTime;
}
int& targetFrameRate() {
    return T().targetFrameRate;
}

}  // namespace engine::Time
