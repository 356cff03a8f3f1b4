#pragma once
// An infinite ground plane through the object's origin (plus centre), facing the
// object's up axis. Always static, even below a rigid body; solid from above: what
// falls through it from below is pushed up, and rays hit it only from its upper side.

#include "engine/physics/Collider.h"

namespace engine {

class PlaneCollider : public Collider {
    VESKO_TYPE(PlaneCollider, Collider)
public:
    PlaneCollider() = default;
    // The plane's upward normal and a point on it, in world space.
    Vector3 normal() const;
    Vector3 point() const;

protected:
    std::unique_ptr<btCollisionShape> CreateShape(Vector3 scale) const override;
    bool unbounded() const override { return true; }
};

}  // namespace engine
