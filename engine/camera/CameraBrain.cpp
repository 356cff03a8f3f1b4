/*
 * Writes the chosen virtual camera's pose and lens onto this object's Transform and Camera.
 * UpdateBrain first works out the frame's shake offset, then detects a change of live camera, then
 * shows either the target itself or a mix of it and the outgoing view. Output reads the transform
 * and lens back, so a blend can start from what was last shown.
 */
#include "engine/camera/CameraBrain.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/camera/CameraSystem.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"

namespace engine {

VESKO_REGISTER(CameraBrain);

void CameraBrain::Reflect(TypeBuilder<CameraBrain>& t) {
    t.Field("defaultBlend", &CameraBrain::defaultBlend)
        .Field("ignoreTimeScale", &CameraBrain::ignoreTimeScale)
        .Field("onCameraActivated", &CameraBrain::onCameraActivated);
}

void CameraBrain::OnEnable() {
    CameraSystem::Current().Register(this);
}

void CameraBrain::OnDisable() {
    if (CameraSystem* s = Runtime::Current().FindSingleton<CameraSystem>()) s->Unregister(this);
}

float CameraBrain::BlendProgress() const {
    if (!blending_ || !(blendTime_ > 0)) return 1;
    return static_cast<float>(std::clamp(blendElapsed_ / blendTime_, 0.0, 1.0));
}

Camera* CameraBrain::OutputCamera() const {
    return GetComponent<Camera>();
}

// Without a Camera on the object the lens keeps the LensSettings defaults.
CameraState CameraBrain::Output() const {
    const Transform* t = transform();
    CameraState s{t->position(), t->rotation(), {}};
    if (Camera* cam = OutputCamera())
        s.lens = {cam->fieldOfView, cam->orthographicSize, cam->nearClipPlane, cam->farClipPlane};
    return s;
}

void CameraBrain::Shake(float amplitude, float duration) {
    if (amplitude <= 0 || duration <= 0) return;
    // What is left of the running shake, fading linearly: amplitude 1 over 2 s with 0.5 s left
    // gives 0.25, so a new 0.2 is dropped while 0.3 takes over with its full duration. The test on
    // shakeLeft_ also avoids dividing by a zero duration before the first shake.
    const float running = shakeLeft_ > 0 ? shakeAmplitude_ * shakeLeft_ / shakeDuration_ : 0;
    if (amplitude <= running) return;
    shakeAmplitude_ = amplitude;
    shakeDuration_ = shakeLeft_ = duration;
}

void CameraBrain::Apply(const CameraState& s) {
    Transform* t = transform();
    t->SetPosition(s.position + shakeOffset_);
    t->SetRotation(s.rotation);
    if (Camera* cam = OutputCamera()) {
        cam->fieldOfView = s.lens.fieldOfView;
        cam->orthographicSize = s.lens.orthographicSize;
        cam->nearClipPlane = s.lens.nearClipPlane;
        cam->farClipPlane = s.lens.farClipPlane;
    }
}

void CameraBrain::UpdateBrain(VirtualCamera* best, float dt) {
    shakeOffset_ = {};
    if (shakeLeft_ > 0) {
        // Counted down before the strength is computed, so the last frame of a shake has strength
        // 0 and leaves no offset.
        shakeLeft_ = std::max(0.f, shakeLeft_ - dt);
        shakeClock_ += dt;
        // Incommensurate frequencies: a jitter that never repeats, the same on every run.
        const float k = shakeAmplitude_ * shakeLeft_ / shakeDuration_;
        const double c = shakeClock_;
        // The weights 0.7 and 0.3 sum to 1, which keeps each axis within k.
        shakeOffset_ = {k * static_cast<float>(std::sin(c * 71.0) * 0.7 + std::sin(c * 113.0) * 0.3),
                        k * static_cast<float>(std::sin(c * 89.0 + 1.3) * 0.7 + std::sin(c * 127.0) * 0.3),
                        0};
    }
    VirtualCamera* previous = live_.get();
    if (best != previous && best) {
        if (hadLive_ && !defaultBlend.IsCut()) {
            // An interrupted blend shows a mix that no single camera holds, so it starts from the
            // still picture instead.
            bool outgoingRuns = previous && !blending_ && previous->isActiveAndEnabled();
            from_ = outgoingRuns ? previous : nullptr;
            fromState_ = Output();
            // A copy, so editing defaultBlend midway does not bend the running blend.
            blend_ = defaultBlend;
            blendTime_ = defaultBlend.time;
            blendElapsed_ = 0;
            blending_ = true;
        } else {
            blending_ = false;
        }
        // Set before the event, so listeners already see the incoming camera as active.
        live_ = best;
        hadLive_ = true;
        onCameraActivated.Invoke(best, previous);
        // Listeners may have disabled or destroyed this brain's object.
        if (!isActiveAndEnabled()) return;
    } else if (!best) {
        // Nothing to show: the camera stays where it was.
        live_ = nullptr;
        // hadLive_ stays true, so the next camera blends in from the resting view unless the
        // default blend is a cut.
        blending_ = false;
        return;
    }
    CameraState target = best->state();
    if (!blending_) {
        Apply(target);
        return;
    }
    // If the outgoing camera stops midway, fromState_ keeps its last state and the blend goes on
    // from there.
    if (VirtualCamera* f = from_.get(); f && f->isActiveAndEnabled()) fromState_ = f->state();
    // The frame of the switch still shows where the blend starts.
    if (best == previous) blendElapsed_ += std::max(dt, 0.f);
    // Frame times summed in single precision fall a hair short of the blend time.
    double t = blendTime_ > 0 ? blendElapsed_ / blendTime_ + 1e-6 : 1;
    // With EaseInOut over 2 s, 0.5 s in gives t = 0.25 and a weight of about 0.16.
    Apply(CameraState::Lerp(fromState_, target, blend_.Weight(static_cast<float>(t))));
    // Tested after Apply, so the closing frame is shown at weight 1; later frames take the direct
    // path above.
    if (t >= 1) {
        blending_ = false;
        from_ = nullptr;
    }
}

void CameraBlend::Reflect(TypeBuilder<CameraBlend>& t) {
    t.Field("style", &CameraBlend::style).Field("time", &CameraBlend::time);
}

}  // namespace engine
