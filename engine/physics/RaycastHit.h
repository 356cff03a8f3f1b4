#pragma once
// What a ray cast reports about the collider it hit.

#include "engine/core/MathTypes.h"
#include "engine/core/Ref.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;

struct RaycastHit {
    Vector3 point{};
    Vector3 normal{};
    float distance = 0;
    Ref<Collider> collider;

    // The body the collider moves with (null for a static collider or once it is gone).
    Rigidbody* rigidbody() const;
    // The rigid body's transform when there is one, else the collider's.
    Transform* transform() const;
};

}  // namespace engine
