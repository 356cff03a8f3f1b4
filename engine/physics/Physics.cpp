/*
 * Forwards game code's free functions to the current runtime's PhysicsWorld, looked up on each
 * call, so no state is kept here. The ray casts first settle whether triggers count, then leave
 * syncing, casting and sorting to the world.
 */
#include "engine/physics/Physics.h"

#include "engine/physics/PhysicsWorld.h"

namespace engine::Physics {

namespace {
// An explicit Ignore or Collide wins over the world-wide switch; only UseGlobal reads it.
bool HitsTriggers(PhysicsWorld& w, QueryTriggerInteraction q) {
    return q == QueryTriggerInteraction::UseGlobal ? w.queriesHitTriggers
                                                   : q == QueryTriggerInteraction::Collide;
}
}  // namespace

Vector3 gravity() {
    return PhysicsWorld::Current().gravity();
}
void SetGravity(Vector3 g) {
    PhysicsWorld::Current().SetGravity(g);
}

bool queriesHitTriggers() {
    return PhysicsWorld::Current().queriesHitTriggers;
}
void SetQueriesHitTriggers(bool value) {
    PhysicsWorld::Current().queriesHitTriggers = value;
}

// The world only notes the new matrix here; existing pairs are filtered again at the next sync,
// which a step or a query brings.
void IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    PhysicsWorld::Current().IgnoreLayerCollision(layer1, layer2, ignore);
}

bool GetIgnoreLayerCollision(int layer1, int layer2) {
    return !PhysicsWorld::Current().LayersCollide(layer1, layer2);
}

bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, RaycastHit* hit,
             QueryTriggerInteraction triggers) {
    PhysicsWorld& w = PhysicsWorld::Current();
    return w.Raycast(origin, direction, maxDistance, layerMask, HitsTriggers(w, triggers), hit);
}

// Only reorders the arguments, so that both overloads share one path.
bool Raycast(Vector3 origin, Vector3 direction, RaycastHit* hit, float maxDistance, int layerMask,
             QueryTriggerInteraction triggers) {
    return Raycast(origin, direction, maxDistance, layerMask, hit, triggers);
}

std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                                   QueryTriggerInteraction triggers) {
    PhysicsWorld& w = PhysicsWorld::Current();
    std::vector<RaycastHit> out;
    w.RaycastAll(origin, direction, maxDistance, layerMask, HitsTriggers(w, triggers), out);
    return out;
}

void SyncTransforms() {
    PhysicsWorld::Current().SyncTransforms();
}

}  // namespace engine::Physics
