/*
 * Moves a virtual camera for one frame: UpdateCameraState works out the wanted place from the
 * Follow target, closes part of the gap to it, turns the transform towards LookAt and stores the
 * result as the state others read. BindingRotation gives the frame in which the offset and the
 * damping are taken. The stateValid_ flag ties the calls together: while it is false, as after
 * OnEnable, the next update jumps to the wanted place instead of damping.
 */
#include "engine/camera/VirtualCamera.h"

#include <cmath>

#include "engine/camera/CameraSystem.h"
#include "engine/core/Reflect.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"

namespace engine {

VESKO_REGISTER(VirtualCamera);

void VirtualCamera::Reflect(TypeBuilder<VirtualCamera>& t) {
    t.Field("Priority", &VirtualCamera::Priority)
        .Field("Follow", &VirtualCamera::Follow)
        .Field("LookAt", &VirtualCamera::LookAt)
        .Field("followOffset", &VirtualCamera::followOffset)
        .Field("followDamping", &VirtualCamera::followDamping)
        .Field("bindingMode", &VirtualCamera::bindingMode)
        .Field("lens", &VirtualCamera::lens)
        .Method("MoveToTopOfPrioritySubqueue", &VirtualCamera::MoveToTopOfPrioritySubqueue);
}

namespace {
// The part of a gap that damping closes in dt seconds: after `damping` seconds 1% is left.
float Closed(float damping, float dt) {
    // The negated tests also catch NaN: a damping that is not above zero closes the whole gap, and
    // a dt that is not above zero closes none of it.
    if (!(damping > 0)) return 1;
    if (!(dt > 0)) return 0;
    // Exponential decay gives the same result however the time is cut into frames: with damping 2
    // and dt 1 this is 1 - 0.01^0.5 = 0.9, and two steps of 0.5 also leave a tenth of a fixed gap.
    return 1 - std::exp(std::log(0.01f) * dt / damping);
}
}  // namespace

void VirtualCamera::OnEnable() {
    stateValid_ = false;
    CameraSystem::Current().Register(this);
}

void VirtualCamera::OnDisable() {
    if (CameraSystem* s = Runtime::Current().FindSingleton<CameraSystem>()) s->Unregister(this);
}

bool VirtualCamera::IsLive() const {
    CameraSystem* s = Runtime::Current().FindSingleton<CameraSystem>();
    return s && s->IsLive(this);
}

void VirtualCamera::MoveToTopOfPrioritySubqueue() {
    CameraSystem::Current().Activate(this);
}

Quaternion VirtualCamera::BindingRotation(const Transform* target) const {
    switch (bindingMode) {
        case FollowBinding::WorldSpace:
            return Quaternion::identity();
        case FollowBinding::LockToTarget:
            return target->rotation().normalized();
        case FollowBinding::LockToTargetWithWorldUp: {
            Vector3 f = target->forward();
            f.y = 0;
            // A target that looks straight up or down has no heading left once y is dropped, so
            // the world axes stand in for it.
            if (f.sqrMagnitude() < 1e-8f) return Quaternion::identity();
            return Quaternion::LookRotation(f, Vector3::up());
        }
    }
    return Quaternion::identity();
}

void VirtualCamera::UpdateCameraState(float dt) {
    Transform* self = transform();
    Vector3 position = self->position();
    if (Transform* target = Follow.get()) {
        Quaternion frame = BindingRotation(target);
        Vector3 wanted = target->position() + frame * followOffset;
        if (stateValid_) {
            // Damped per axis of the binding frame.
            Vector3 gap = Quaternion::Inverse(frame) * (wanted - position);
            gap = {gap.x * Closed(followDamping.x, dt), gap.y * Closed(followDamping.y, dt),
                   gap.z * Closed(followDamping.z, dt)};
            position = position + frame * gap;
        } else {
            position = wanted;
        }
        self->SetPosition(position);
    }
    Quaternion rotation = self->rotation();
    if (Transform* look = LookAt.get()) {
        // Aims from the damped position, not the wanted one, so the camera still faces its target
        // while it lags behind.
        Vector3 dir = look->position() - position;
        if (dir.sqrMagnitude() > 1e-10f) {
            rotation = Quaternion::LookRotation(dir, Vector3::up());
            self->SetRotation(rotation);
        }
    }
    state_ = {position, rotation, lens};
    stateValid_ = true;
}

void LensSettings::Reflect(TypeBuilder<LensSettings>& t) {
    t.Field("fieldOfView", &LensSettings::fieldOfView)
        .Field("orthographicSize", &LensSettings::orthographicSize)
        .Field("nearClipPlane", &LensSettings::nearClipPlane)
        .Field("farClipPlane", &LensSettings::farClipPlane);
}

}  // namespace engine
