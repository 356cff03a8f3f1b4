/*
 * Ties a component to the physics world: enabling registers it, disabling removes it, and a
 * property change asks the world for a rebuild. While world_ is set, the getters answer from the
 * world's record of the collider; otherwise they return null or empty bounds.
 */
#include "engine/physics/Collider.h"

#include <btBulletDynamicsCommon.h>

#include "engine/core/Reflect.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

VESKO_REGISTER(Collider);

Collider::Collider() = default;

// Passing false ends the trigger pairs without delivering exit callbacks in the middle of a
// destruction.
Collider::~Collider() {
    // Normally gone from the world in OnDisable; this covers a destruction without callbacks.
    if (world_) world_->RemoveCollider(this, false);
}

void Collider::Reflect(TypeBuilder<Collider>& t) {
    t.Property("isTrigger", &Collider::isTrigger, &Collider::SetIsTrigger)
        .Property("center", &Collider::center, &Collider::SetCenter);
}

void Collider::SetIsTrigger(bool value) {
    if (isTrigger_ == value) return;
    isTrigger_ = value;
    GeometryChanged();
}

void Collider::SetCenter(Vector3 value) {
    if (center_ == value) return;
    center_ = value;
    GeometryChanged();
}

void Collider::GeometryChanged() {
    // Outside the world nothing is lost: AddCollider builds the shape from the values current at
    // that time.
    if (world_) world_->ColliderChanged(this);
}

void Collider::OnEnable() {
    PhysicsWorld::Current().AddCollider(this);
}

void Collider::OnDisable() {
    if (world_) world_->RemoveCollider(this);
}

Rigidbody* Collider::attachedRigidbody() const {
    return world_ ? world_->AttachedOf(this) : nullptr;
}

Bounds Collider::bounds() const {
    return world_ ? world_->BoundsOf(this) : Bounds{};
}

}  // namespace engine
