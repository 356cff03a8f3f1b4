#pragma once
// The physics simulation of one runtime: a Bullet world holding the runtime's rigid
// bodies and colliders. Each fixed step pushes changed transforms, settings, layers and
// forces into it, advances it by exactly the fixed time step, writes the moved bodies
// back to their transforms and then reports trigger overlaps. Created on first use.
//
// The rules it keeps:
// - A collider belongs to the nearest rigid body on its object or above it; solid ones
//   make up the body's shape (one compound for several, or one off its object), which
//   collides by the body object's layer. Triggers keep their own object and layer.
// - Pairs need colliding layers and a rigid body on at least one side; two static
//   colliders (trigger or not) never pair. The matrix starts as the project settings'
//   and IgnoreLayerCollision changes this copy for the rest of the runtime.
// - A trigger pair is an overlap found by the step's narrow phase, which runs on the
//   poses the step starts from. Exits are reported first, then enters, then stays, each
//   side's components hearing it (and the body's object, when that is another). A
//   collider that is disabled or goes with its object reports its exits at once, to the
//   other side only.
// - Nothing asleep hangs on what is gone: removing or reshaping an object, refiltering
//   pairs after a matrix or layer change and switching gravity on wake the bodies concerned.
//
// Sources: PhysicsWorld.cpp (life, registration, the step), PhysicsTriggers.cpp (trigger
// reports), PhysicsQueries.cpp (rays); PhysicsWorldInternal.h is what they share.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/LayerMatrix.h"
#include "engine/core/MathTypes.h"
#include "engine/physics/Bounds.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/RigidbodyConstraints.h"

class btDiscreteDynamicsWorld;
class btCollisionObject;
class btCollisionShape;
class btRigidBody;
struct btBroadphaseProxy;

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Runtime;
class Transform;
namespace physics_internal {
struct BodyState;
struct ColliderState;
}  // namespace physics_internal

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The current runtime's world, created on first use.
    static PhysicsWorld& Current();

    Vector3 gravity() const { return gravity_; }
    void SetGravity(Vector3 g);

    // The layer collision matrix: the project settings' at start, changed at run time
    // here. Layer numbers outside 0…31 throw std::invalid_argument.
    bool LayersCollide(int a, int b) const;
    void IgnoreLayerCollision(int a, int b, bool ignore);

    bool queriesHitTriggers = true;

    // One fixed step of dt seconds (what the runtime's physics phase calls).
    void Step(float dt);
    // Trigger enter, stay and exit reports for the last step (the phase after it).
    void ReportTriggers();
    // Transform, layer and collider changes into the simulation, without stepping.
    void SyncTransforms();

    bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, bool hitTriggers,
                 RaycastHit* hit);
    void RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, bool hitTriggers,
                    std::vector<RaycastHit>& out);

    // The Bullet world itself, for measurements and diagnostics.
    btDiscreteDynamicsWorld& dynamicsWorld();
    int bodyCount() const { return static_cast<int>(records_.size()); }

private:
    friend class Collider;
    friend class Rigidbody;
    struct Bullet;
    // What the step reads and writes of each body, side by side in one array so that the
    // per-body passes walk contiguous memory and fetch the body's objects in parallel
    // instead of one through the other. The component keeps its index, which a removal
    // moves from the last record into the hole.
    // The settings a body was last configured with, to tell what changed.
    struct Built {
        float mass = -1, drag = -1, angularDrag = -1, sleepThreshold = -1, dt = -1;
        bool useGravity = false, isKinematic = false;
        RigidbodyConstraints constraints = RigidbodyConstraints::None;
    };
    struct BodyRecord {
        btRigidBody* body;
        Transform* transform;
        GameObject* object;
        Rigidbody* component;
        int layer;  // the layer the body's proxy was filtered with
        uint8_t flags;
    };
    // What only the settings pass and the rare rebuilds read, beside the records (same
    // index), so that the write-back walks no more memory than it uses.
    struct BodyBuild {
        Built settings;
        Vector3 scale;  // the object's scale when its colliders were last built
    };
    // Who watches one transform (the tag it carries): the body on its object and the
    // colliders that follow it on their own.
    struct Watch {
        std::vector<Rigidbody*> bodies;
        std::vector<Collider*> colliders;
    };
    enum BodyFlags : uint8_t {
        kKinematic = 1 << 0,    // configured as kinematic
        kAwake = 1 << 1,        // was awake after the last step (its pose gets written back)
        kMoved = 1 << 2,        // a kinematic body was moved by MovePosition this step
        kHasTriggers = 1 << 3,  // trigger colliders move with it
    };
    BodyRecord& RecordOf(const Rigidbody* rb);
    BodyBuild& BuildOf(const Rigidbody* rb);
    physics_internal::BodyState& StateOf(const Rigidbody* rb);
    physics_internal::ColliderState& StateOf(const Collider* c) const;
    // For the components' own reads: the Bullet body of a record, a collider's body.
    btRigidBody* BodyAt(int index) const { return records_[static_cast<size_t>(index)].body; }
    Rigidbody* AttachedOf(const Collider* c) const;
    void SetFlag(Rigidbody* rb, uint8_t flag, bool on);
    struct TriggerPair {
        uint64_t key;
        Collider* a;  // the lower instance id
        Collider* b;
        uint8_t told;  // the sides that heard the enter (kToldA, kToldB)
    };
    static constexpr uint8_t kToldA = 1, kToldB = 2;
    struct Ray;

    // Registration, from the components' OnEnable/OnDisable.
    void AddCollider(Collider* c);
    void RemoveCollider(Collider* c, bool report = true);
    void ColliderChanged(Collider* c);
    Bounds BoundsOf(const Collider* c) const;
    void AddRigidbody(Rigidbody* rb);
    void RemoveRigidbody(Rigidbody* rb);

    // Bullet objects of one collider: built from the component (Link), torn down (Unlink).
    void Link(Collider* c);
    void Unlink(Collider* c);
    Rigidbody* FindBody(Transform* t) const;
    void CollectColliders(Transform* t, Rigidbody* rb, std::vector<Collider*>& out) const;
    void ComputeLocalPose(Collider* c, Rigidbody* rb) const;
    void PlaceTriggers(Rigidbody* rb);
    void AddObject(btCollisionObject* o, int layer);
    // Out of the Bullet world, waking the bodies that may rest on it.
    void Leave(btCollisionObject* o);
    // The broadphase mask of a layer's objects.
    int Mask(int layer) const { return static_cast<int>(collide_.Mask(layer)); }
    void Track(Collider* c);
    void Untrack(Collider* c);
    Watch& WatchOf(Transform* t);
    void Unwatch(Transform* t);
    void QueueMotion(Rigidbody* rb);
    void TakeMoves(float dt);
    void SyncLayers();
    void MarkBodyDirty(Rigidbody* rb);
    void RebuildBody(Rigidbody* rb);
    void ConfigureBody(Rigidbody* rb, float dt);
    void ApplySettings(Rigidbody* rb, float dt);
    void FlushDirty();
    template <bool kWithMotion>
    void SyncAll(float dt);
    void SyncSettings(Rigidbody* rb, const Built& b, float dt);
    void BodyMoved(Rigidbody* rb, Transform* t);
    void ColliderMoved(Collider* c, Transform* t);
    void Teleport(BodyRecord& r, Vector3 p, Quaternion q);
    void ApplyMotion(BodyRecord& r, float dt);
    void LayerChanged(btCollisionObject* o, int layer);
    void Refilter();
    void WriteBack();
    void PrepareQuery();
    void CastRay(Ray& ray, Vector3 origin, Vector3 direction, float maxDistance);
    static Collider* ResolveCollider(const btCollisionObject* o, int childIndex);

    // Trigger reports to the components of one side of a pair.
    enum class Report { Enter, Stay, Exit };
    void Deliver(Collider* self, Collider* other, Report kind);
    void Send(GameObject* go, const Ref<Collider>& other, Report kind);
    std::vector<TriggerPair>::iterator FindPair(uint64_t key);

    Runtime* runtime_;
    std::unique_ptr<Bullet> bt_;
    Vector3 gravity_{0, -9.81f, 0};
    LayerMatrix collide_;
    int hooks_[2] = {0, 0};
    float lastDt_ = 0.02f;

    std::vector<BodyRecord> records_;
    std::vector<BodyBuild> builds_;                    // by record
    std::vector<physics_internal::BodyState> states_;  // by record: the body's Bullet objects and parts
    std::vector<std::unique_ptr<physics_internal::ColliderState>> colliders_;  // by the colliders' slots
    std::vector<int> freeSlots_;
    std::vector<Collider*> tracked_;   // colliders whose own transform is watched
    std::vector<Collider*> triggers_;  // colliders with a trigger object
    std::vector<Collider*> planes_;    // ground planes, cast against exactly
    std::vector<Collider*> dirtyColliders_;
    std::vector<Collider*> pendingStatic_;  // static objects still to enter the Bullet world
    std::vector<Rigidbody*> dirtyBodies_;
    std::vector<std::unique_ptr<btCollisionShape>> retired_;  // still referenced until dirty bodies rebuild
    std::vector<Watch> watches_;                              // by the watched transforms' tags
    std::vector<int> freeWatches_;
    std::vector<Transform*> moved_;         // watched transforms moved since the last sync
    std::vector<Transform*> taken_;         // those being pushed this sync, whose hasChanged is cleared after
    std::vector<Rigidbody*> motions_;       // bodies with pending forces or moves
    uint64_t layerChanges_ = ~uint64_t{0};  // the objects' layer change count when last looked at
    std::vector<btBroadphaseProxy*> relayered_;
    bool matrixChanged_ = false;
    bool aabbsStale_ = false;

    std::vector<TriggerPair> pairs_;  // current overlaps, by key
    std::vector<TriggerPair> found_;  // overlaps found in the last step
    std::vector<TriggerPair> exits_;  // being reported; `told` is what is still owed
    std::vector<uint64_t> enters_, stays_;
};

}  // namespace engine
