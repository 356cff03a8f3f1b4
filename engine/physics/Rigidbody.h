#pragma once
// A rigid body: puts its object under the physics simulation (gravity, forces,
// collisions), with the colliders of the object and of its children as its shape.

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/MathTypes.h"
#include "engine/physics/ForceMode.h"
#include "engine/physics/RigidbodyConstraints.h"

class btRigidBody;
class btCollisionShape;
class btCompoundShape;

namespace engine {

class Collider;
class PhysicsWorld;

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
    const btRigidBody* bulletBody() const { return body_.get(); }

private:
    friend class PhysicsWorld;
    Vector3 velocity_{};  // kept while the body is out of the world
    Vector3 angularVelocity_{};
    // Pending forces by kind: [0] linear, [1] angular; Force, Acceleration, Impulse, VelocityChange.
    Vector3 pending_[2][4]{};
    bool hasPending_ = false;
    bool hasMovePosition_ = false;
    bool hasMoveRotation_ = false;
    bool motionQueued_ = false;  // on the world's list of bodies with pending motion
    void MotionPending();
    Vector3 movePosition_{};
    Quaternion moveRotation_{};

    // Physics state, kept by the world while the body is in it.
    PhysicsWorld* world_ = nullptr;
    std::unique_ptr<btRigidBody> body_;
    std::unique_ptr<btCompoundShape> compound_;
    std::unique_ptr<btCollisionShape> emptyShape_;
    std::vector<Collider*> parts_;     // solid colliders making up the shape
    std::vector<Collider*> triggers_;  // trigger colliders moving with the body
    int index_ = -1;                   // its record in the world
    bool shapeDirty_ = false;
    bool hasChildParts_ = false;  // a part sits on a child object: its offset is checked each step
};

}  // namespace engine
