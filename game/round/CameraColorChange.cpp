/*
 * Blends the camera's background in a straight line between two colours by elapsed time. Start
 * takes the camera on its own object and notes the time. Each Update turns the time since then
 * into a fraction and writes the mixed colour; without a camera it does nothing.
 */
#include "game/round/CameraColorChange.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"

VESKO_REGISTER(CameraColorChange);

void CameraColorChange::Reflect(engine::TypeBuilder<CameraColorChange>& t) {
    t.Field("startColor", &CameraColorChange::startColor)
        .Field("endColor", &CameraColorChange::endColor)
        .Field("duration", &CameraColorChange::duration)
        .Field("cameraComponent", &CameraColorChange::cameraComponent)
        .Field("startTime", &CameraColorChange::startTime);
}

void CameraColorChange::Start() {
    cameraComponent = engine::Ref<engine::Camera>(GetComponent<engine::Camera>());
    startTime = engine::Time::time();
}

void CameraColorChange::Update() {
    engine::Camera* cam = cameraComponent.get();
    if (!cam) return;
    // A zero duration is already over: the end colour at once.
    float t = duration > 0 ? (engine::Time::time() - startTime) / duration : 1.f;
    // Held at 1 once the time is up, so the end colour is written again on each update. With a
    // duration of 4, one second in gives 0.25.
    t = std::clamp(t, 0.f, 1.f);
    auto mix = [t](float a, float b) { return a + (b - a) * t; };
    cam->backgroundColor = {mix(startColor.r, endColor.r), mix(startColor.g, endColor.g),
                            mix(startColor.b, endColor.b), mix(startColor.a, endColor.a)};
}
