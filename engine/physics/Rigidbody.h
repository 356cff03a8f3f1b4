#pragma once
// A rigid body: puts its object under the physics simulation (gravity, forces,
// collisions), with the colliders of the object and of its children as its shape.

#include "engine/core/Component.h"
#include "engine/core/MathTypes.h"
#include "engine/physics/ForceMode.h"
#include "engine/physics/RigidbodyConstraints.h"

class btRigidBody;

namespace engine {

class PhysicsWorld;
namespace physics_internal {
struct PhysicsAccess;
}

class Rigidbody : public Component {
    VESKO_TYPE(Rigidbody, Component)
public:
    Rigidbody();
    ~Rigidbody() override;
    static void Reflect(TypeBuilder<Rigidbody>& t);

    // Settings; a change takes effect at the next physics step.
    float mass = 1;
    float drag = 0;  // linear damping: the speed loses drag × dt of itself per step
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;  // moved only by its transform and MovePosition; pushes, is not pushed
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    // Mass-normalised kinetic energy below which the body may fall asleep; 0: never sleeps.
    float sleepThreshold = 0.005f;

    Vector3 velocity() const;
    void SetVelocity(Vector3 v);
    Vector3 angularVelocity() const;  // radians per second
    void SetAngularVelocity(Vector3 w);

    // The body's pose in the simulation (the transform follows after each step).
    Vector3 position() const;
    Quaternion rotation() const;
    // Teleports the body and its transform.
    void SetPosition(Vector3 p);
    void SetRotation(Quaternion q);
    // A kinematic body sweeps to the pose during the next step, pushing what is in the
    // way; a dynamic one is placed there at the next step.
    void MovePosition(Vector3 p);
    void MoveRotation(Quaternion q);

    // Forces and torques collect until the next physics step, which applies them once.
    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddForce(float x, float y, float z, ForceMode mode = ForceMode::Force) { AddForce({x, y, z}, mode); }
    void AddRelativeForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);

    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    void OnEnable() override;
    void OnDisable() override;

    // The body in the simulation; null while out of the world.
    const btRigidBody* bulletBody() const;

private:
    friend struct physics_internal::PhysicsAccess;
    Vector3 velocity_{};  // kept while the body is out of the world
    Vector3 angularVelocity_{};
    // Pending forces by kind: [0] linear, [1] angular; Force, Acceleration, Impulse, VelocityChange.
    Vector3 pending_[2][4]{};
    bool hasPending_ = false;
    bool hasMovePosition_ = false;
    bool hasMoveRotation_ = false;
    void MotionPending();
    btRigidBody* body() const;
    Vector3 movePosition_{};
    Quaternion moveRotation_{};

    // Its place in the world, which keeps the body's Bullet objects; null and -1 outside.
    PhysicsWorld* world_ = nullptr;
    int index_ = -1;
};

}  // namespace engine
