#pragma once
// Base of the colliders: the shape with which an object takes part in physics, solid
// or a trigger. A collider moves with the nearest rigid body above it (on its own
// object or a parent) and is static when there is none.

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/MathTypes.h"
#include "engine/physics/Bounds.h"

class btCollisionShape;

namespace engine {

class PhysicsWorld;
class Rigidbody;
namespace physics_internal {
struct PhysicsAccess;
}

class Collider : public Component {
    VESKO_TYPE(Collider, Component)
public:
    ~Collider() override;
    static void Reflect(TypeBuilder<Collider>& t);

    // A trigger reports overlaps (OnTriggerEnter/Stay/Exit) and stops nothing.
    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool value);
    // Where the shape sits, in the object's local space.
    Vector3 center() const { return center_; }
    void SetCenter(Vector3 value);
    void SetEnabled(bool value) { SetEnabledInternal(value); }

    // The body this collider moves with; null when static or not in the world.
    Rigidbody* attachedRigidbody() const;
    // The world-space box around the shape; empty while the collider is not in the world.
    Bounds bounds() const;

    void OnEnable() override;
    void OnDisable() override;

protected:
    Collider();
    // The shape around the collider's centre for an object of this (absolute) scale.
    virtual std::unique_ptr<btCollisionShape> CreateShape(Vector3 scale) const = 0;
    // An unbounded shape (the ground plane): always static, never part of a body.
    virtual bool unbounded() const { return false; }
    // Geometry setters call this; the world rebuilds the shape before it next uses it.
    void GeometryChanged();

private:
    friend struct physics_internal::PhysicsAccess;
    bool isTrigger_ = false;
    Vector3 center_{};

    // Its place in the world, which keeps the collider's Bullet objects; null and -1 outside.
    PhysicsWorld* world_ = nullptr;
    int slot_ = -1;
};

}  // namespace engine
