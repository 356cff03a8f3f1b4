#pragma once
// Frame time of the current runtime. Time:: reads and sets the values of the
// current runtime's TimeState, the way game code reads the engine's clock.

namespace engine {

struct TimeState {
    double time = 0;  // scaled game time at the start of this frame
    double unscaledTime = 0;
    double realtimeSinceStartup = 0;  // the sum of unscaled frame times (measured in real-time runs)
    double fixedTime = 0;
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.f / 3.f;  // caps the fixed steps of one frame
    long frameCount = 0;
    int targetFrameRate = -1;
    bool inFixedStep = false;
    double fixedAccumulator = 0;
};

namespace Time {
float deltaTime();  // fixedDeltaTime inside FixedUpdate, as in the engine this emulates
float unscaledDeltaTime();
float time();
float unscaledTime();
float realtimeSinceStartup();
float fixedTime();
long frameCount();
float& timeScale();
float& fixedDeltaTime();
float& maximumDeltaTime();
int& targetFrameRate();
}  // namespace Time

}  // namespace engine
