/*
 * Lets the component answer for its body whether or not it is in the simulation. While the world
 * pointer is set, reads, velocity changes and sleep calls go straight to the Bullet body;
 * otherwise reads fall back to the kept velocities or the transform. Forces and moves only collect
 * here, and the world takes them at its next step.
 */
#include "engine/physics/Rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

using bullet::FromBt;
using bullet::ToBt;

VESKO_REGISTER(Rigidbody);

Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
    // Normally gone from the world in OnDisable; this covers a destruction without callbacks.
    if (world_) world_->RemoveRigidbody(this);
}

void Rigidbody::Reflect(TypeBuilder<Rigidbody>& t) {
    // Only the settings are listed; velocities, pending forces and requested moves are left out.
    t.Field("mass", &Rigidbody::mass)
        .Field("drag", &Rigidbody::drag)
        .Field("angularDrag", &Rigidbody::angularDrag)
        .Field("useGravity", &Rigidbody::useGravity)
        .Field("isKinematic", &Rigidbody::isKinematic)
        .Field("constraints", &Rigidbody::constraints)
        .Field("sleepThreshold", &Rigidbody::sleepThreshold);
}

void Rigidbody::OnEnable() {
    PhysicsWorld::Current().AddRigidbody(this);
}

void Rigidbody::OnDisable() {
    if (world_) world_->RemoveRigidbody(this);
}

Vector3 Rigidbody::velocity() const {
    btRigidBody* b = body();
    return b ? FromBt(b->getLinearVelocity()) : velocity_;
}

void Rigidbody::SetVelocity(Vector3 v) {
    btRigidBody* b = body();
    // Kept even when no Bullet body takes it, so the value can be read back while out of the
    // world.
    velocity_ = v;
    if (b && !isKinematic) {
        b->setLinearVelocity(ToBt(v));
        // Bullet doesn't move a sleeping body, so a real velocity has to wake it. Zero leaves a
        // sleeper asleep.
        if (v != Vector3::zero()) b->activate(true);
    }
}

Vector3 Rigidbody::angularVelocity() const {
    btRigidBody* b = body();
    return b ? FromBt(b->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(Vector3 w) {
    btRigidBody* b = body();
    angularVelocity_ = w;
    if (b && !isKinematic) {
        b->setAngularVelocity(ToBt(w));
        if (w != Vector3::zero()) b->activate(true);
    }
}

Vector3 Rigidbody::position() const {
    btRigidBody* b = body();
    return b ? FromBt(b->getWorldTransform().getOrigin()) : transform()->position();
}

Quaternion Rigidbody::rotation() const {
    btRigidBody* b = body();
    return b ? FromBt(b->getWorldTransform().getRotation()) : transform()->rotation();
}

void Rigidbody::SetPosition(Vector3 p) {
    btRigidBody* b = body();
    // The transform's change teleports the body at the next sync; the body moves now so
    // that it reads back what was set.
    transform()->SetPosition(p);
    if (b) b->getWorldTransform().setOrigin(ToBt(p));
}

void Rigidbody::SetRotation(Quaternion q) {
    btRigidBody* b = body();
    transform()->SetRotation(q);
    if (b) b->getWorldTransform().setRotation(ToBt(q.normalized()));
}

void Rigidbody::MovePosition(Vector3 p) {
    // A second call before the step replaces the first. Position and rotation have their own
    // flags, so asking for one leaves the other part of the pose alone.
    movePosition_ = p;
    hasMovePosition_ = true;
    MotionPending();
}

void Rigidbody::MoveRotation(Quaternion q) {
    moveRotation_ = q;
    hasMoveRotation_ = true;
    MotionPending();
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    if (force == Vector3::zero()) return;
    int slot = mode == ForceMode::Force          ? 0
               : mode == ForceMode::Acceleration ? 1
               : mode == ForceMode::Impulse      ? 2
                                                 : 3;
    // Calls of one kind add up: impulses of (0, 2, 0) and (0, 3, 0) leave (0, 5, 0) in slot 2. The
    // slot order must match what PhysicsAccess::Forces hands to the world.
    pending_[0][slot] += force;
    hasPending_ = true;
    MotionPending();
}

void Rigidbody::AddRelativeForce(Vector3 force, ForceMode mode) {
    // Turned to world space with the rotation at the time of the call; turning the body later
    // doesn't redirect the force.
    AddForce(rotation() * force, mode);
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
    if (torque == Vector3::zero()) return;
    int slot = mode == ForceMode::Force          ? 0
               : mode == ForceMode::Acceleration ? 1
               : mode == ForceMode::Impulse      ? 2
                                                 : 3;
    pending_[1][slot] += torque;
    hasPending_ = true;
    MotionPending();
}

void Rigidbody::MotionPending() {
    // The step applies only what was queued; out of the world, it waits for the body's return.
    if (world_) world_->QueueMotion(this);
}

btRigidBody* Rigidbody::body() const {
    // Looked up on each call because removing another body can change this one's index.
    return world_ ? world_->BodyAt(index_) : nullptr;
}

const btRigidBody* Rigidbody::bulletBody() const {
    return body();
}

bool Rigidbody::IsSleeping() const {
    btRigidBody* b = body();
    // A body that merely wants to deactivate still counts as awake, and one outside the world is
    // never asleep.
    return b && b->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::Sleep() {
    btRigidBody* b = body();
    if (!b || isKinematic) return;
    // Velocities are cleared first so that the body doesn't resume its old motion when something
    // wakes it.
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    b->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    btRigidBody* b = body();
    // Activating also restarts Bullet's deactivation timer, so the body doesn't drop off again at
    // once.
    if (b && !isKinematic) b->activate(true);
}

}  // namespace engine
