// The physics world's queries: rays against the Bullet world, and ground planes cast
// against exactly.

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldInternal.h"
#include "engine/physics/PlaneCollider.h"

namespace engine {

using bullet::FromBt;
using bullet::ToBt;
using namespace physics_internal;

// Carries a cast's filters into Bullet and its hits back out. A hit's fraction is a share of the
// ray while Bullet runs; CastRay then turns it into a distance.
struct PhysicsWorld::Ray final : btCollisionWorld::RayResultCallback {
    int layerMask = 0;
    bool hitTriggers = true;
    bool all = false;
    struct Hit {
        Collider* collider;
        float fraction;
        btVector3 normal;
    };
    std::vector<Hit> hits;

    // Replaces Bullet's group and mask test. Layers are left to addSingleResult, because one body
    // can hold colliders of several layers.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        int f = o->getUserIndex2();
        // Bodies without a solid shape have nothing to hit, and planes are cast separately in
        // CastRay.
        if (f & (kEmpty | kPlane)) return false;
        if ((f & kTrigger) && !hitTriggers) return false;
        return true;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // For a compound shape Bullet puts the child's index in m_triangleIndex. Without shape
        // info the -1 does no harm, as ResolveCollider ignores it for a plain shape.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        // Bullet clips the rest of the cast to the returned fraction, so a rejected hit returns
        // the old one and colliders behind it stay reachable.
        Collider* c = ResolveCollider(r.m_collisionObject, child);
        // Each collider of a body answers to its own object's layer.
        if (!c || !(layerMask & LayerBit(c->gameObject()->layer())) || (c->isTrigger() && !hitTriggers))
            return m_closestHitFraction;
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // The ray keeps its full length here, so farther colliders are reported too.
        if (all) {
            hits.push_back({c, r.m_hitFraction, n});
            return m_closestHitFraction;
        }
        // Shortening the ray makes Bullet pass on only nearer hits, so the last one accepted is
        // the closest and hits never holds more than one.
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        hits.assign(1, {c, r.m_hitFraction, n});
        return r.m_hitFraction;
    }
};

// The order matters: the sync can itself move or rebuild objects and so set aabbsStale_. Rays find
// their candidates through the boxes, and an old box would hide a moved object. With nothing
// changed, further rays skip the box update.
void PhysicsWorld::PrepareQuery() {
    SyncTransforms();
    if (aabbsStale_) {
        bt_->world.updateAabbs();
        aabbsStale_ = false;
    }
}

void PhysicsWorld::CastRay(Ray& ray, Vector3 origin, Vector3 direction, float maxDistance) {
    Vector3 d = direction.normalized();
    // Written as a negation so that a NaN distance is refused as well; the caller then sees no
    // hits.
    if (d == Vector3::zero() || !(maxDistance > 0)) return;
    // An infinite distance becomes finite here, which the end point below needs.
    float length = std::min(maxDistance, Physics::kMaxRayLength);
    // Selects Bullet's GJK cast for convex shapes in place of its faster but approximate default.
    ray.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    btVector3 from = ToBt(origin), to = ToBt(origin + d * length);
    bt_->world.rayTest(from, to, ray);
    // On a ray of length 40, a fraction of 0.25 becomes 10, comparable with the plane distances
    // below.
    for (auto& h : ray.hits) h.fraction *= length;  // now a distance
    // Ground planes, exactly: from their upper side only.
    for (Collider* c : planes_) {
        if (!(ray.layerMask & LayerBit(c->gameObject()->layer())) || (c->isTrigger() && !ray.hitTriggers))
            continue;
        auto* plane = static_cast<PlaneCollider*>(c);
        Vector3 n = plane->normal();
        float denom = Vector3::Dot(n, d);
        // A negative value means the ray runs against the normal. Rays leaving the plane or
        // parallel to it stop here, which also rules out a division by zero.
        if (denom > -1e-6f) continue;
        // A ray straight down from height 5 onto a plane at 0 gives -5 / -1 = 5; from height -5 it
        // gives -5, behind the origin, and is dropped.
        float t = Vector3::Dot(n, plane->point() - origin) / denom;
        if (t < 0 || t > maxDistance) continue;
        // In closest mode a plane replaces the held hit only when strictly nearer.
        if (!ray.all && !ray.hits.empty() && ray.hits[0].fraction <= t) continue;
        Ray::Hit h{c, t, ToBt(n)};
        if (ray.all)
            ray.hits.push_back(h);
        else
            ray.hits.assign(1, h);
    }
}

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                           bool hitTriggers, RaycastHit* hit) {
    PrepareQuery();
    Ray ray;
    ray.layerMask = layerMask;
    ray.hitTriggers = hitTriggers;
    CastRay(ray, origin, direction, maxDistance);
    // On a miss the caller's hit is left untouched.
    if (ray.hits.empty()) return false;
    if (hit) {
        const Ray::Hit& h = ray.hits[0];
        hit->distance = h.fraction;
        hit->point = origin + direction.normalized() * h.fraction;
        hit->normal = FromBt(h.normal.normalized());
        hit->collider = h.collider;
    }
    return true;
}

void PhysicsWorld::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                              bool hitTriggers, std::vector<RaycastHit>& out) {
    PrepareQuery();
    Ray ray;
    ray.layerMask = layerMask;
    ray.hitTriggers = hitTriggers;
    ray.all = true;
    CastRay(ray, origin, direction, maxDistance);
    // Bullet reports hits in no order of distance and the planes come after them. Hits at equal
    // distance may end up in either order.
    std::sort(ray.hits.begin(), ray.hits.end(),
              [](const Ray::Hit& a, const Ray::Hit& b) { return a.fraction < b.fraction; });
    Vector3 d = direction.normalized();
    out.clear();
    for (auto& h : ray.hits) {
        RaycastHit r;
        r.distance = h.fraction;
        r.point = origin + d * h.fraction;
        r.normal = FromBt(h.normal.normalized());
        r.collider = h.collider;
        out.push_back(std::move(r));
    }
}

}  // namespace engine
