#pragma once
// Sits on a camera and makes it show the live virtual camera: the enabled one of
// highest Priority, on a tie the one activated last. A change of live camera blends
// position, rotation and lens over the default blend, and is announced to listeners.

#include "engine/camera/CameraBlend.h"
#include "engine/camera/CameraState.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/ActionEvent.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {

class Camera;

class CameraBrain : public Behaviour {
    VESKO_TYPE(CameraBrain, Behaviour)
public:
    static void Reflect(TypeBuilder<CameraBrain>& t);

    CameraBlend defaultBlend;
    // Blends and damping in real time, going on when the time scale is 0.
    bool ignoreTimeScale = false;

    // When the live camera changes: (incoming, outgoing), outgoing null for the first.
    ActionEvent<VirtualCamera*, VirtualCamera*> onCameraActivated;

    VirtualCamera* ActiveVirtualCamera() const { return live_.get(); }
    bool IsBlending() const { return blending_; }
    // 0…1 through the current blend; 1 when not blending.
    float BlendProgress() const;
    Camera* OutputCamera() const;

    // Picks the live camera and places the output camera; the camera system calls it
    // once a frame, after the virtual cameras have moved.
    void UpdateBrain(VirtualCamera* best, float dt);

    // Jolts the output camera by up to `amplitude` world units for `duration` seconds,
    // fading out; a weaker shake than the one running is absorbed by it. Only what is
    // shown moves: the virtual cameras and their targets stay put.
    void Shake(float amplitude, float duration);
    bool IsShaking() const { return shakeLeft_ > 0; }

    void OnEnable() override;
    void OnDisable() override;

private:
    CameraState Output() const;
    void Apply(const CameraState& s);

    Ref<VirtualCamera> live_;
    bool hadLive_ = false;
    bool blending_ = false;
    // The blend starts from the outgoing camera while it keeps running, else from a
    // still picture of what was shown (an interrupted blend, a disabled camera).
    Ref<VirtualCamera> from_;
    CameraState fromState_;
    double blendElapsed_ = 0;
    float blendTime_ = 0;
    CameraBlend blend_;
    float shakeAmplitude_ = 0, shakeDuration_ = 0, shakeLeft_ = 0;
    double shakeClock_ = 0;
    Vector3 shakeOffset_;
};

}  // namespace engine
