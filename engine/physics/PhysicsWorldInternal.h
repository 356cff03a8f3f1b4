#pragma once
// What the physics world's sources share and nothing else sees: the Bullet objects of a
// world, what it keeps for each body and collider, the few things a component offers it,
// the flags kept in each collision object and the broadphase filter that reads them.
// Included only by engine/physics sources.

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine::physics_internal {

// What the broadphase filter and the queries know of a collision object, kept in its
// user indices: the owning body's instance id (0: static) and these flags.
enum ObjectFlags : int {
    kDynamic = 1 << 0,  // a non-kinematic rigid body
    kTrigger = 1 << 1,
    kEmpty = 1 << 2,  // a body without solid colliders
    kPlane = 1 << 3,  // a ground plane (cast against exactly, not through Bullet)
};

inline int LayerBit(int layer) {
    return static_cast<int>(1u << (layer & 31));
}

// Pairs that may touch: layers that collide, different bodies, at least one side on a
// rigid body, and something to report (a dynamic body or a trigger). Layers live in the
// proxies' group and mask, so a layer change is a field update plus Refilter().
class LayerFilter final : public btOverlapFilterCallback {
public:
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
        if (o0->getUserIndex() == o1->getUserIndex()) return false;  // both static, or one body
        int f = o0->getUserIndex2() | o1->getUserIndex2();
        if (f & kEmpty) return false;
        return (f & (kDynamic | kTrigger)) != 0;
    }
};

// What the world builds and tears down for a body in it, by the body's record.
struct BodyState {
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btCollisionShape> emptyShape;
    std::vector<Collider*> parts;     // solid colliders making up the shape
    std::vector<Collider*> triggers;  // trigger colliders moving with the body
    bool shapeDirty = false;
    bool hasChildParts = false;  // a part sits on a child object: its offset is checked each step
    bool motionQueued = false;   // on the world's list of bodies with pending motion
};

// What the world keeps for a collider in it, in the collider's slot.
struct ColliderState {
    Collider* owner = nullptr;
    Rigidbody* attached = nullptr;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;  // own collision object: static collider or trigger
    Vector3 builtScale{};
    Vector3 localPosition{};  // pose in the attached body's frame
    Quaternion localRotation{};
    int layer = 0;          // the layer the object was built or last filtered with
    int trackedIndex = -1;  // in the world's list of colliders whose transform it watches
    int triggerIndex = -1;  // in the world's list of trigger objects
    bool dirty = false;
};

// What the components offer the world: their handle, the user's pending motion, the
// velocities kept while out of the world and the shape a collider kind builds.
struct PhysicsAccess {
    static PhysicsWorld* World(const Rigidbody& rb) { return rb.world_; }
    static int Index(const Rigidbody& rb) { return rb.index_; }
    static void SetIndex(Rigidbody& rb, int index) { rb.index_ = index; }
    static void Enter(Rigidbody& rb, PhysicsWorld* world) { rb.world_ = world; }
    // Out of the world (index cleared by the world once it lets go), keeping the velocities.
    static void Leave(Rigidbody& rb, Vector3 velocity, Vector3 angularVelocity) {
        rb.world_ = nullptr;
        rb.velocity_ = velocity;
        rb.angularVelocity_ = angularVelocity;
    }
    static Vector3 KeptVelocity(const Rigidbody& rb) { return rb.velocity_; }
    static Vector3 KeptAngularVelocity(const Rigidbody& rb) { return rb.angularVelocity_; }
    static bool HasMotion(const Rigidbody& rb) {
        return rb.hasPending_ || rb.hasMovePosition_ || rb.hasMoveRotation_;
    }
    // The MovePosition/MoveRotation asked for since the last step, set into pose; false if none.
    static bool TakeMove(Rigidbody& rb, btTransform& pose) {
        if (!rb.hasMovePosition_ && !rb.hasMoveRotation_) return false;
        if (rb.hasMovePosition_) pose.setOrigin(bullet::ToBt(rb.movePosition_));
        if (rb.hasMoveRotation_) pose.setRotation(bullet::ToBt(rb.moveRotation_.normalized()));
        rb.hasMovePosition_ = rb.hasMoveRotation_ = false;
        return true;
    }
    static bool HasForces(const Rigidbody& rb) { return rb.hasPending_; }
    // The forces added since the last step, by kind ([0] linear, [1] angular; Force,
    // Acceleration, Impulse, VelocityChange), until ClearForces.
    static const Vector3 (&Forces(const Rigidbody& rb))[2][4] { return rb.pending_; }
    static void ClearForces(Rigidbody& rb) {
        for (auto& row : rb.pending_)
            for (Vector3& v : row) v = Vector3::zero();
        rb.hasPending_ = false;
    }

    static PhysicsWorld* World(const Collider& c) { return c.world_; }
    static int Slot(const Collider& c) { return c.slot_; }
    static void Enter(Collider& c, PhysicsWorld* world, int slot) {
        c.world_ = world;
        c.slot_ = slot;
    }
    static void Leave(Collider& c) {
        c.world_ = nullptr;
        c.slot_ = -1;
    }
    static std::unique_ptr<btCollisionShape> CreateShape(const Collider& c, Vector3 scale) {
        return c.CreateShape(scale);
    }
    static bool Unbounded(const Collider& c) { return c.unbounded(); }
};

}  // namespace engine::physics_internal

namespace engine {

struct PhysicsWorld::Bullet {
    // Bullet's default pools hold 4096 contact manifolds and as many collision algorithms,
    // 4.4 MB whose every page is written as the world is made. The busiest level peaks
    // near 400 manifolds, most near 100: 512 keeps every level's frames inside the pools
    // (past them Bullet allocates each one alone) at an eighth of the pages.
    static btDefaultCollisionConstructionInfo Pools() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 512;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
        return info;
    }

    // The callbacks outlive the world and broadphase that call them.
    btGhostPairCallback ghostPairs;
    physics_internal::LayerFilter filter;
    btDefaultCollisionConfiguration config{Pools()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btAlignedObjectArray<btPersistentManifold*> manifolds;

    btOverlappingPairCache* pairs() { return broadphase.getOverlappingPairCache(); }
};

}  // namespace engine
