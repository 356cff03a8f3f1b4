#pragma once
// What the physics world's sources share and nothing else sees: the Bullet objects of a
// world, the flags kept in each collision object and the broadphase filter that reads
// them. Included only by engine/physics sources.

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include "engine/physics/PhysicsWorld.h"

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

}  // namespace engine::physics_internal

namespace engine {

struct PhysicsWorld::Bullet {
    // The callbacks outlive the world and broadphase that call them.
    btGhostPairCallback ghostPairs;
    physics_internal::LayerFilter filter;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btAlignedObjectArray<btPersistentManifold*> manifolds;

    btOverlappingPairCache* pairs() { return broadphase.getOverlappingPairCache(); }
};

}  // namespace engine
