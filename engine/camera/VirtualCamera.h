#pragma once
// A virtual camera: a shot the real camera can take. It stands at its Follow target
// plus an offset (reached with per-axis damping), turns to its LookAt target, and asks
// for a lens. The camera brain shows the enabled one of highest Priority.

#include "engine/camera/CameraState.h"
#include "engine/camera/LensSettings.h"
#include "engine/core/Behaviour.h"
#include "engine/core/EnumNames.h"
#include "engine/core/MathTypes.h"
#include "engine/core/Ref.h"

namespace engine {

class Transform;

// In which frame the follow offset (and its damping) is taken.
enum class FollowBinding {
    WorldSpace,               // world axes
    LockToTarget,             // the target's rotation
    LockToTargetWithWorldUp,  // the target's heading only (turning about the world's up)
};
VESKO_ENUM(FollowBinding, WorldSpace, LockToTarget, LockToTargetWithWorldUp)

class VirtualCamera : public Behaviour {
    VESKO_TYPE(VirtualCamera, Behaviour)
public:
    static void Reflect(TypeBuilder<VirtualCamera>& t);

    int Priority = 10;
    Ref<Transform> Follow;
    Ref<Transform> LookAt;
    Vector3 followOffset{0, 0, -10};
    // Roughly the seconds the camera takes to close a gap, per axis of the binding
    // frame; 0 is rigid.
    Vector3 followDamping{1, 1, 1};
    FollowBinding bindingMode = FollowBinding::WorldSpace;
    LensSettings lens;

    // The camera a brain shows right now.
    bool IsLive() const;
    // The next update jumps to the wanted place instead of damping towards it.
    void PreviousStateIsInvalid() { stateValid_ = false; }
    // Wins ties of Priority, as if it had just been enabled.
    void MoveToTopOfPrioritySubqueue();
    long activationOrder() const { return activationOrder_; }

    // What the camera shows, as of its last update.
    const CameraState& state() const { return state_; }
    // Moves the camera (and its transform) for a frame of dt seconds; the camera
    // system calls this once a frame, after LateUpdate.
    void UpdateCameraState(float dt);

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class CameraSystem;
    Quaternion BindingRotation(const Transform* target) const;

    CameraState state_;
    bool stateValid_ = false;
    long activationOrder_ = 0;
};

}  // namespace engine
