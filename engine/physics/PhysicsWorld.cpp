#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorldInternal.h"
#include "engine/physics/Rigidbody.h"

// The world's life, registration of bodies and colliders, their Bullet objects and the
// fixed step; trigger reports are in PhysicsTriggers.cpp, queries in PhysicsQueries.cpp.

namespace engine {

using bullet::FromBt;
using bullet::ToBt;
using namespace physics_internal;

namespace {

// Drops pairs that the filter no longer allows (after layer changes), waking both sides:
// a body asleep on something it no longer collides with must fall.
class RefilterPairs final : public btOverlapCallback {
public:
    explicit RefilterPairs(const LayerFilter& f) : filter_(f) {}
    bool processOverlap(btBroadphasePair& pair) override {
        if (filter_.needBroadphaseCollision(pair.m_pProxy0, pair.m_pProxy1)) return false;
        Wake(pair.m_pProxy0);
        Wake(pair.m_pProxy1);
        return true;
    }

private:
    static void Wake(btBroadphaseProxy* p) {
        auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
        if (!o->isStaticOrKinematicObject()) o->activate(true);
    }
    const LayerFilter& filter_;
};

// Wakes the dynamic bodies whose boxes touch one proxy's box and that may collide with
// it: what rests on an object that goes away or changes shape.
class WakeNeighbours final : public btBroadphaseAabbCallback {
public:
    WakeNeighbours(btBroadphaseProxy* self, const LayerFilter& f) : self_(self), filter_(f) {}
    bool process(const btBroadphaseProxy* other) override {
        auto* p = const_cast<btBroadphaseProxy*>(other);
        if (p == self_ || !filter_.needBroadphaseCollision(self_, p)) return true;
        auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
        if (!o->isStaticOrKinematicObject()) o->activate(true);
        return true;
    }

private:
    btBroadphaseProxy* self_;
    const LayerFilter& filter_;
};

// Adds the pairs of one proxy that the filter now allows (the cache applies the filter
// and ignores pairs it already has).
class RequeryPairs final : public btBroadphaseAabbCallback {
public:
    RequeryPairs(btBroadphaseProxy* self, btOverlappingPairCache* cache) : self_(self), cache_(cache) {}
    bool process(const btBroadphaseProxy* other) override {
        if (other != self_) cache_->addOverlappingPair(self_, const_cast<btBroadphaseProxy*>(other));
        return true;
    }

private:
    btBroadphaseProxy* self_;
    btOverlappingPairCache* cache_;
};

Vector3 Abs(Vector3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

// The world-space pose of a collider's shape: the object's pose moved by the scaled centre.
btTransform ColliderWorldPose(const Collider* c) {
    const Transform* t = c->transform();
    Quaternion r = t->rotation();
    return ToBt(t->position() + r * Vector3::Scale(t->lossyScale(), c->center()), r);
}

// The per-step damping Bullet takes for a drag that removes drag·dt of the speed per step.
float DampingFor(float drag, float dt) {
    if (drag <= 0 || dt <= 0) return 0;
    float keep = 1 - drag * dt;
    if (keep <= 0) return 1;
    return 1 - std::pow(keep, 1 / dt);
}

bool Near(const Vector3& a, const Vector3& b) {
    return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f && std::fabs(a.z - b.z) < 1e-5f;
}
bool Near(const Quaternion& a, const Quaternion& b) {
    float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    return d > 1 - 1e-6f;
}

// The per-body passes of a step read a body's component, its object, the object's
// transform and the Bullet body, four allocations apart. With thousands of bodies those
// miss the cache on every body and the cost per body grows with the count; fetching
// them a few bodies ahead, each level once the one before has arrived, keeps it flat.
template <class Body>
void PrefetchAhead(const std::vector<Body*>& bodies, size_t i) {
    constexpr size_t kFar = 12, kMid = 8, kNear = 4;
    size_t n = bodies.size();
    if (i + kFar < n) __builtin_prefetch(bodies[i + kFar]);
    if (i + kMid < n) __builtin_prefetch(bodies[i + kMid]->gameObject());
    if (i + kNear < n) {
        const Body* b = bodies[i + kNear];
        __builtin_prefetch(b->gameObject()->transform());
        __builtin_prefetch(b->bulletBody());
    }
}

}  // namespace

// --- life ---

PhysicsWorld& PhysicsWorld::Current() {
    return Runtime::Current().Singleton<PhysicsWorld>();
}

PhysicsWorld::PhysicsWorld() : runtime_(&Runtime::Current()), bt_(std::make_unique<Bullet>()) {
    const ProjectSettings& settings = runtime_->settings();
    collide_ = settings.layerCollisions();
    bt_->pairs()->setOverlapFilterCallback(&bt_->filter);
    bt_->pairs()->setInternalGhostPairCallback(&bt_->ghostPairs);
    bt_->world.setGravity(ToBt(gravity_));
    // Static objects get their boxes updated when they move; only moving ones every step.
    bt_->world.setForceUpdateAllAabbs(false);
    hooks_[0] =
        runtime_->AddPhaseHook(FramePhase::PhysicsStep, [this] { Step(runtime_->time().fixedDeltaTime); });
    hooks_[1] = runtime_->AddPhaseHook(FramePhase::AfterFixedStep, [this] { ReportTriggers(); });
}

PhysicsWorld::~PhysicsWorld() {
    runtime_->RemovePhaseHook(hooks_[0]);
    runtime_->RemovePhaseHook(hooks_[1]);
    // Normally empty by now (objects go before the process singletons); whatever is left
    // leaves the Bullet world and keeps its Bullet objects to delete with itself.
    for (Collider* c : triggers_)
        if (c->object_) bt_->world.removeCollisionObject(c->object_.get());
    for (Collider* c : tracked_)
        if (c->object_ && c->triggerIndex_ < 0) bt_->world.removeCollisionObject(c->object_.get());
    for (Rigidbody* rb : bodies_) {
        bt_->world.removeRigidBody(rb->body_.get());
        for (Collider* c : rb->parts_) c->world_ = nullptr, c->attached_ = nullptr;
        for (Collider* c : rb->triggers_) c->world_ = nullptr, c->attached_ = nullptr;
        rb->parts_.clear();
        rb->triggers_.clear();
        rb->world_ = nullptr;
        rb->index_ = -1;
    }
    for (Collider* c : tracked_) c->world_ = nullptr, c->attached_ = nullptr, c->trackedIndex_ = -1;
    for (Collider* c : triggers_) c->world_ = nullptr, c->attached_ = nullptr, c->triggerIndex_ = -1;
    for (Collider* c : dirtyColliders_) c->world_ = nullptr;
}

btDiscreteDynamicsWorld& PhysicsWorld::dynamicsWorld() {
    return bt_->world;
}

void PhysicsWorld::SetGravity(Vector3 g) {
    gravity_ = g;
    bt_->world.setGravity(ToBt(g));
    // Bullet updates only awake bodies; sleeping ones would wake with the old gravity.
    for (Rigidbody* rb : bodies_)
        if (rb->useGravity && !rb->isKinematic) {
            rb->body_->setGravity(ToBt(g));
            rb->body_->activate(true);
        }
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
    return collide_.Collide(a, b);
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    collide_.SetIgnore(a, b, ignore);
    matrixChanged_ = true;
}

// --- registration ---

void PhysicsWorld::AddCollider(Collider* c) {
    c->world_ = this;
    Link(c);
}

void PhysicsWorld::RemoveCollider(Collider* c, bool report) {
    Unlink(c);
    std::erase(dirtyColliders_, c);
    c->dirty_ = false;
    c->world_ = nullptr;
    // Pairs with this collider end now. The other side hears of it if it heard of the
    // enter; this side is going and hears nothing.
    std::vector<std::pair<Ref<Collider>, Ref<Collider>>> leaving;  // (survivor, gone)
    auto take = [&](TriggerPair& p) {
        bool cIsA = p.a == c;
        uint8_t survivorBit = cIsA ? kToldB : kToldA;
        if (p.told & survivorBit) leaving.emplace_back(cIsA ? p.b : p.a, c);
        p.told = 0;
    };
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        if (it->a != c && it->b != c) {
            ++it;
            continue;
        }
        take(*it);
        it = pairs_.erase(it);
    }
    for (auto& e : exits_)
        if (e.told && (e.a == c || e.b == c)) take(e);
    if (!report) return;
    for (auto& [survivor, gone] : leaving)
        if (survivor && survivor->world_ && gone) Deliver(survivor.get(), gone.get(), Report::Exit);
}

void PhysicsWorld::ColliderChanged(Collider* c) {
    if (c->dirty_) return;
    c->dirty_ = true;
    dirtyColliders_.push_back(c);
}

Bounds PhysicsWorld::BoundsOf(const Collider* c) const {
    if (!c->shape_) return {};
    btTransform pose;
    if (c->object_)
        pose = c->object_->getWorldTransform();
    else if (c->attached_)
        pose = c->attached_->body_->getWorldTransform() * ToBt(c->localPosition_, c->localRotation_);
    else
        return {};
    btVector3 lo, hi;
    c->shape_->getAabb(pose, lo, hi);
    return Bounds::FromMinMax(FromBt(lo), FromBt(hi));
}

void PhysicsWorld::AddRigidbody(Rigidbody* rb) {
    rb->world_ = this;
    rb->index_ = static_cast<int>(bodies_.size());
    bodies_.push_back(rb);
    Transform* t = rb->transform();
    rb->layer_ = rb->gameObject()->layer();
    rb->builtScale_ = t->lossyScale();
    rb->emptyShape_ = std::make_unique<btEmptyShape>();
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, rb->emptyShape_.get());
    rb->body_ = std::make_unique<btRigidBody>(info);
    btRigidBody* body = rb->body_.get();
    btTransform pose = ToBt(t->position(), t->rotation());
    body->setWorldTransform(pose);
    body->setInterpolationWorldTransform(pose);
    body->setUserPointer(rb);
    body->setUserIndex(rb->GetInstanceID());
    rb->built_ = {};
    rb->built_.isKinematic = !rb->isKinematic;  // so that the first configuration sets the kind
    ConfigureBody(rb, lastDt_);
    body->setLinearVelocity(ToBt(rb->velocity_));
    body->setAngularVelocity(ToBt(rb->angularVelocity_));
    bt_->world.addRigidBody(body, LayerBit(rb->layer_), Mask(rb->layer_));
    // Colliders already in the world below this body now move with it.
    std::vector<Collider*> found;
    CollectColliders(t, rb, found);
    for (Collider* c : found) {
        Unlink(c);
        Link(c);
    }
}

void PhysicsWorld::RemoveRigidbody(Rigidbody* rb) {
    btRigidBody* body = rb->body_.get();
    rb->velocity_ = FromBt(body->getLinearVelocity());
    rb->angularVelocity_ = FromBt(body->getAngularVelocity());
    rb->world_ = nullptr;  // FindBody passes over it from here on
    // When the body's object is being deactivated or destroyed, its colliders are about
    // to be disabled too; they wait unlinked (as dirty) instead of turning static first.
    bool goingAway = !rb->gameObject()->activeInHierarchy();
    std::vector<Collider*> attached = rb->parts_;
    attached.insert(attached.end(), rb->triggers_.begin(), rb->triggers_.end());
    for (Collider* c : attached) {
        Unlink(c);
        if (goingAway)
            ColliderChanged(c);
        else
            Link(c);
    }
    Leave(body);
    std::erase(dirtyBodies_, rb);
    rb->shapeDirty_ = false;
    Rigidbody* last = bodies_.back();
    bodies_[rb->index_] = last;
    last->index_ = rb->index_;
    bodies_.pop_back();
    rb->index_ = -1;
    rb->body_.reset();
    rb->compound_.reset();
    rb->emptyShape_.reset();
}

Rigidbody* PhysicsWorld::FindBody(Transform* t) const {
    for (; t; t = t->parent())
        if (Rigidbody* rb = t->gameObject()->GetComponent<Rigidbody>(); rb && rb->world_ == this) return rb;
    return nullptr;
}

void PhysicsWorld::CollectColliders(Transform* t, Rigidbody* rb, std::vector<Collider*>& out) const {
    GameObject* go = t->gameObject();
    if (go != rb->gameObject())
        if (Rigidbody* own = go->GetComponent<Rigidbody>(); own && own->world_ == this)
            return;  // keeps its own
    for (auto& comp : go->components())
        if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->world_ == this && !c->unbounded())
            out.push_back(c);
    for (Transform* child : t->children()) CollectColliders(child, rb, out);
}

// --- linking colliders ---

void PhysicsWorld::Leave(btCollisionObject* o) {
    if (btBroadphaseProxy* p = o->getBroadphaseHandle()) {
        // Bullet leaves bodies asleep on an object that goes; they must not hang in the
        // air. A trigger holds nothing up.
        if (!(o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)) {
            WakeNeighbours wake(p, bt_->filter);
            bt_->broadphase.aabbTest(p->m_aabbMin, p->m_aabbMax, wake);
        }
        // Its proxy goes with it: drop it from the pairs still to be refiltered.
        std::erase(relayered_, p);
    }
    if (btRigidBody* body = btRigidBody::upcast(o))
        bt_->world.removeRigidBody(body);
    else
        bt_->world.removeCollisionObject(o);
}

void PhysicsWorld::AddObject(btCollisionObject* o, int layer) {
    bt_->world.addCollisionObject(o, LayerBit(layer), Mask(layer));
}

void PhysicsWorld::Track(Collider* c) {
    if (c->trackedIndex_ >= 0) return;
    c->trackedIndex_ = static_cast<int>(tracked_.size());
    tracked_.push_back(c);
}

void PhysicsWorld::Untrack(Collider* c) {
    if (c->trackedIndex_ < 0) return;
    Collider* last = tracked_.back();
    tracked_[c->trackedIndex_] = last;
    last->trackedIndex_ = c->trackedIndex_;
    tracked_.pop_back();
    c->trackedIndex_ = -1;
}

void PhysicsWorld::ComputeLocalPose(Collider* c, Rigidbody* rb) const {
    const Transform* bt = rb->transform();
    Quaternion inv = Quaternion::Inverse(bt->rotation());
    btTransform world = ColliderWorldPose(c);
    c->localPosition_ = inv * (FromBt(world.getOrigin()) - bt->position());
    c->localRotation_ = (inv * FromBt(world.getRotation())).normalized();
}

void PhysicsWorld::Link(Collider* c) {
    GameObject* go = c->gameObject();
    c->layer_ = go->layer();
    c->builtScale_ = Abs(c->transform()->lossyScale());
    c->shape_ = c->CreateShape(c->builtScale_);
    c->shape_->setUserPointer(c);
    Rigidbody* rb = c->unbounded() ? nullptr : FindBody(c->transform());
    c->attached_ = rb;
    if (rb) ComputeLocalPose(c, rb);
    if (c->unbounded() && go->GetComponentInParent<Rigidbody>() && !c->isTrigger_)
        runtime_->log().Warning("PlaneCollider on '" + go->name +
                                "' stays static: a ground plane cannot move with a Rigidbody");

    if (c->isTrigger_) {
        auto ghost = std::make_unique<btGhostObject>();
        ghost->setCollisionShape(c->shape_.get());
        ghost->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                 btCollisionObject::CF_STATIC_OBJECT);
        // Always awake, so that pairs with resting bodies keep being tested.
        ghost->setActivationState(DISABLE_DEACTIVATION);
        ghost->setUserPointer(c);
        ghost->setUserIndex(rb ? rb->GetInstanceID() : 0);
        ghost->setUserIndex2(kTrigger | (c->unbounded() ? kPlane : 0));
        ghost->setWorldTransform(rb ? rb->body_->getWorldTransform() *
                                          ToBt(c->localPosition_, c->localRotation_)
                                    : ColliderWorldPose(c));
        c->object_ = std::move(ghost);
        AddObject(c->object_.get(), c->layer_);
        c->triggerIndex_ = static_cast<int>(triggers_.size());
        triggers_.push_back(c);
        if (rb) rb->triggers_.push_back(c);
    } else if (rb) {
        rb->parts_.push_back(c);
        MarkBodyDirty(rb);
    } else {
        auto obj = std::make_unique<btCollisionObject>();
        obj->setCollisionShape(c->shape_.get());
        obj->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        obj->setUserPointer(c);
        obj->setUserIndex(0);
        obj->setUserIndex2(c->unbounded() ? kPlane : 0);
        obj->setWorldTransform(ColliderWorldPose(c));
        c->object_ = std::move(obj);
        AddObject(c->object_.get(), c->layer_);
        // Static objects sleep: resting bodies against them need no new tests.
        c->object_->setActivationState(ISLAND_SLEEPING);
    }
    if (!rb || go != rb->gameObject()) Track(c);
    if (rb && go != rb->gameObject() && !c->isTrigger_) rb->hasChildParts_ = true;
    if (c->unbounded()) planes_.push_back(c);
    aabbsStale_ = true;
}

void PhysicsWorld::Unlink(Collider* c) {
    if (c->object_) {
        Leave(c->object_.get());
        c->object_.reset();
    }
    if (c->triggerIndex_ >= 0) {
        Collider* last = triggers_.back();
        triggers_[c->triggerIndex_] = last;
        last->triggerIndex_ = c->triggerIndex_;
        triggers_.pop_back();
        c->triggerIndex_ = -1;
    }
    if (Rigidbody* rb = c->attached_) {
        if (std::erase(rb->parts_, c)) MarkBodyDirty(rb);
        std::erase(rb->triggers_, c);
        c->attached_ = nullptr;
    }
    Untrack(c);
    std::erase(planes_, c);
    // The body's compound may still point at the shape until it is rebuilt.
    if (c->shape_) retired_.push_back(std::move(c->shape_));
}

void PhysicsWorld::MarkBodyDirty(Rigidbody* rb) {
    if (rb->shapeDirty_ || !rb->world_) return;
    rb->shapeDirty_ = true;
    dirtyBodies_.push_back(rb);
}

void PhysicsWorld::RebuildBody(Rigidbody* rb) {
    btRigidBody* body = rb->body_.get();
    Leave(body);
    rb->compound_.reset();
    rb->hasChildParts_ = false;
    btCollisionShape* shape = rb->emptyShape_.get();
    if (rb->parts_.size() == 1 && rb->parts_[0]->gameObject() == rb->gameObject() &&
        rb->parts_[0]->center() == Vector3::zero()) {
        shape = rb->parts_[0]->shape_.get();
    } else if (!rb->parts_.empty()) {
        rb->compound_ = std::make_unique<btCompoundShape>(true, static_cast<int>(rb->parts_.size()));
        for (Collider* c : rb->parts_) {
            rb->compound_->addChildShape(ToBt(c->localPosition_, c->localRotation_), c->shape_.get());
            if (c->gameObject() != rb->gameObject()) rb->hasChildParts_ = true;
        }
        shape = rb->compound_.get();
    }
    body->setCollisionShape(shape);
    rb->built_.mass = -1;  // the inertia follows the new shape
    ConfigureBody(rb, lastDt_);
    bt_->world.addRigidBody(body, LayerBit(rb->layer_), Mask(rb->layer_));
    body->activate(true);
    rb->awake_ = true;
    aabbsStale_ = true;
}

// Settings into an out-of-world body, or one whose kind (kinematic or not) is unchanged.
void PhysicsWorld::ConfigureBody(Rigidbody* rb, float dt) {
    btRigidBody* body = rb->body_.get();
    Rigidbody::Built& b = rb->built_;
    bool kinematic = rb->isKinematic;
    if (kinematic != b.isKinematic) {
        int flags = body->getCollisionFlags();
        if (kinematic) {
            body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
            body->setActivationState(DISABLE_DEACTIVATION);
            body->setLinearVelocity(btVector3(0, 0, 0));
            body->setAngularVelocity(btVector3(0, 0, 0));
        } else {
            body->setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
            body->forceActivationState(ACTIVE_TAG);
        }
        b.mass = -1;
        b.useGravity = !rb->useGravity;
    }
    float mass = std::max(rb->mass, 1e-7f);
    if (mass != b.mass) {
        btVector3 inertia(0, 0, 0);
        if (kinematic) {
            body->setMassProps(0, inertia);
        } else {
            // A body without solid colliders does not turn (Bullet's empty shape has no inertia).
            if (body->getCollisionShape() != rb->emptyShape_.get())
                body->getCollisionShape()->calculateLocalInertia(mass, inertia);
            body->setMassProps(mass, inertia);
        }
        body->updateInertiaTensor();
        b.mass = mass;
        b.useGravity = !rb->useGravity;  // setMassProps rescales the gravity force
    }
    if (rb->useGravity != b.useGravity) {
        if (rb->useGravity && !kinematic) {
            body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            body->setGravity(ToBt(gravity_));
            body->activate(true);  // asleep in the air, it must start falling
        } else {
            body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
            body->setGravity(btVector3(0, 0, 0));
        }
        b.useGravity = rb->useGravity;
    }
    if (rb->drag != b.drag || rb->angularDrag != b.angularDrag || dt != b.dt) {
        body->setDamping(DampingFor(rb->drag, dt), DampingFor(rb->angularDrag, dt));
        b.drag = rb->drag;
        b.angularDrag = rb->angularDrag;
        b.dt = dt;
    }
    if (rb->constraints != b.constraints) {
        auto free = [&](RigidbodyConstraints f) { return HasFlag(rb->constraints, f) ? 0.f : 1.f; };
        body->setLinearFactor(btVector3(free(RigidbodyConstraints::FreezePositionX),
                                        free(RigidbodyConstraints::FreezePositionY),
                                        free(RigidbodyConstraints::FreezePositionZ)));
        body->setAngularFactor(btVector3(free(RigidbodyConstraints::FreezeRotationX),
                                         free(RigidbodyConstraints::FreezeRotationY),
                                         free(RigidbodyConstraints::FreezeRotationZ)));
        b.constraints = rb->constraints;
    }
    if (rb->sleepThreshold != b.sleepThreshold) {
        // Energy per unit mass ½v² below the threshold: v below √(2·threshold).
        float v = std::sqrt(2 * std::max(0.f, rb->sleepThreshold));
        body->setSleepingThresholds(v, v);
        b.sleepThreshold = rb->sleepThreshold;
    }
    b.isKinematic = kinematic;
    body->setUserIndex2((kinematic ? 0 : kDynamic) |
                        (body->getCollisionShape() == rb->emptyShape_.get() ? kEmpty : 0));
}

void PhysicsWorld::ApplySettings(Rigidbody* rb, float dt) {
    // Bullet keeps static, kinematic and dynamic bodies apart: a change of kind re-adds.
    bool readd = rb->isKinematic != rb->built_.isKinematic;
    if (readd) Leave(rb->body_.get());
    ConfigureBody(rb, dt);
    if (readd) {
        bt_->world.addRigidBody(rb->body_.get(), LayerBit(rb->layer_), Mask(rb->layer_));
        rb->awake_ = true;
    }
}

void PhysicsWorld::PlaceTriggers(Rigidbody* rb) {
    const btTransform& pose = rb->body_->getWorldTransform();
    for (Collider* c : rb->triggers_)
        c->object_->setWorldTransform(pose * ToBt(c->localPosition_, c->localRotation_));
}

void PhysicsWorld::FlushDirty() {
    while (!dirtyColliders_.empty()) {
        std::vector<Collider*> batch;
        batch.swap(dirtyColliders_);
        for (Collider* c : batch) {
            c->dirty_ = false;
            Unlink(c);
            Link(c);
        }
    }
    for (size_t i = 0; i < dirtyBodies_.size(); ++i) {
        Rigidbody* rb = dirtyBodies_[i];
        rb->shapeDirty_ = false;
        RebuildBody(rb);
    }
    dirtyBodies_.clear();
    retired_.clear();
}

// --- the step ---

void PhysicsWorld::Step(float dt) {
    lastDt_ = dt;
    SyncAll<true>(dt);
    // One step of exactly dt: no substeps, no interpolation.
    bt_->world.stepSimulation(dt, 0);
    WriteBack();
    aabbsStale_ = true;
}

void PhysicsWorld::SyncTransforms() {
    SyncAll<false>(lastDt_);
}

template <bool kWithMotion>
void PhysicsWorld::SyncAll(float dt) {
    if (matrixChanged_) {
        // New matrix: every proxy's mask, then every pair checked again.
        for (Rigidbody* rb : bodies_)
            if (btBroadphaseProxy* p = rb->body_->getBroadphaseHandle()) {
                p->m_collisionFilterMask = Mask(rb->layer_);
                relayered_.push_back(p);
            }
        auto remask = [&](Collider* c) {
            if (!c->object_) return;
            if (btBroadphaseProxy* p = c->object_->getBroadphaseHandle()) {
                p->m_collisionFilterMask = Mask(c->layer_);
                relayered_.push_back(p);
            }
        };
        for (Collider* c : tracked_) remask(c);
        for (Collider* c : triggers_)
            if (c->trackedIndex_ < 0) remask(c);
    }
    FlushDirty();
    for (size_t i = 0; i < bodies_.size(); ++i) {
        PrefetchAhead(bodies_, i);
        SyncBody<kWithMotion>(bodies_[i], dt);
    }
    for (size_t i = 0; i < tracked_.size(); ++i) SyncTracked(tracked_[i]);
    // Rescaled colliders and moved parts found above.
    FlushDirty();
    if (!relayered_.empty() || matrixChanged_) Refilter();
    matrixChanged_ = false;
    for (Transform* t : changed_) t->hasChanged = false;
    changed_.clear();
}

template <bool kWithMotion>
void PhysicsWorld::SyncBody(Rigidbody* rb, float dt) {
    const Rigidbody::Built& b = rb->built_;
    if (rb->isKinematic != b.isKinematic || std::max(rb->mass, 1e-7f) != b.mass ||
        rb->useGravity != b.useGravity || rb->drag != b.drag || rb->angularDrag != b.angularDrag ||
        dt != b.dt || rb->constraints != b.constraints || rb->sleepThreshold != b.sleepThreshold)
        ApplySettings(rb, dt);
    Transform* t = rb->gameObject()->transform();
    if (t->hasChanged) {
        changed_.push_back(t);
        Vector3 scale = t->lossyScale();
        if (scale != rb->builtScale_) {
            // Colliders on the body's own object take the new scale; those on children see it themselves.
            rb->builtScale_ = scale;
            for (Collider* c : rb->parts_)
                if (c->gameObject() == rb->gameObject()) ColliderChanged(c);
            for (Collider* c : rb->triggers_)
                if (c->gameObject() == rb->gameObject()) ColliderChanged(c);
        }
        Teleport(rb, t->position(), t->rotation());
    }
    int layer = rb->gameObject()->layer();
    if (layer != rb->layer_) {
        rb->layer_ = layer;
        LayerChanged(rb->body_.get(), layer);
        for (Collider* c : rb->triggers_)
            if (c->trackedIndex_ < 0 && c->layer_ != layer) {
                c->layer_ = layer;
                LayerChanged(c->object_.get(), layer);
            }
    }
    if constexpr (kWithMotion) {
        if (rb->hasPending_ || rb->hasMovePosition_ || rb->hasMoveRotation_) ApplyMotion(rb, dt);
    }
}

void PhysicsWorld::SyncTracked(Collider* c) {
    int layer = c->gameObject()->layer();
    if (layer != c->layer_ && c->object_) {
        c->layer_ = layer;
        LayerChanged(c->object_.get(), layer);
    }
    Transform* t = c->gameObject()->transform();
    if (!t->hasChanged) return;
    changed_.push_back(t);
    if (Abs(t->lossyScale()) != c->builtScale_) {
        ColliderChanged(c);
        return;
    }
    if (Rigidbody* rb = c->attached_) {
        Vector3 oldPos = c->localPosition_;
        Quaternion oldRot = c->localRotation_;
        ComputeLocalPose(c, rb);
        if (Near(oldPos, c->localPosition_) && Near(oldRot, c->localRotation_)) {
            // Float noise of the body's own move: keep the exact offset the shape was built with.
            c->localPosition_ = oldPos;
            c->localRotation_ = oldRot;
            return;
        }
        if (c->isTrigger_)
            c->object_->setWorldTransform(rb->body_->getWorldTransform() *
                                          ToBt(c->localPosition_, c->localRotation_));
        else
            MarkBodyDirty(rb);
        return;
    }
    c->object_->setWorldTransform(ColliderWorldPose(c));
    // Static objects are left out of the per-step box update.
    bt_->world.updateSingleAabb(c->object_.get());
}

void PhysicsWorld::Teleport(Rigidbody* rb, Vector3 p, Quaternion q) {
    btRigidBody* body = rb->body_.get();
    btTransform pose = ToBt(p, q);
    body->setWorldTransform(pose);
    // Also the previous pose, so that a kinematic body gets no velocity out of a jump.
    body->setInterpolationWorldTransform(pose);
    if (!rb->isKinematic) body->activate(true);
    rb->awake_ = true;
    if (!rb->triggers_.empty()) PlaceTriggers(rb);
    aabbsStale_ = true;
}

void PhysicsWorld::ApplyMotion(Rigidbody* rb, float dt) {
    btRigidBody* body = rb->body_.get();
    if (rb->hasMovePosition_ || rb->hasMoveRotation_) {
        btTransform pose = body->getWorldTransform();
        if (rb->hasMovePosition_) pose.setOrigin(ToBt(rb->movePosition_));
        if (rb->hasMoveRotation_) pose.setRotation(ToBt(rb->moveRotation_.normalized()));
        body->setWorldTransform(pose);
        // Kinematic: the previous pose stays, and Bullet derives the sweep's velocity from it.
        if (!rb->isKinematic) {
            body->setInterpolationWorldTransform(pose);
            body->activate(true);
        }
        rb->hasMovePosition_ = rb->hasMoveRotation_ = false;
        rb->moved_ = true;
        rb->awake_ = true;
        if (!rb->triggers_.empty()) PlaceTriggers(rb);
    }
    if (rb->hasPending_) {
        if (!rb->isKinematic) {
            Vector3(&lin)[4] = rb->pending_[0];
            Vector3(&ang)[4] = rb->pending_[1];
            float mass = rb->built_.mass;
            body->applyCentralForce(ToBt(lin[0]));  // Bullet applies the freeze factors to forces
            btVector3 dv = ToBt(lin[1] * dt + lin[2] / mass + lin[3]) * body->getLinearFactor();
            body->setLinearVelocity(body->getLinearVelocity() + dv);
            body->applyTorque(ToBt(ang[0]));
            body->applyTorqueImpulse(ToBt(ang[2]));
            btVector3 dw = ToBt(ang[1] * dt + ang[3]) * body->getAngularFactor();
            body->setAngularVelocity(body->getAngularVelocity() + dw);
            body->activate(true);
            rb->awake_ = true;
        }
        for (auto& row : rb->pending_)
            for (Vector3& v : row) v = Vector3::zero();
        rb->hasPending_ = false;
    }
}

void PhysicsWorld::WriteBack() {
    for (size_t i = 0; i < bodies_.size(); ++i) {
        PrefetchAhead(bodies_, i);
        Rigidbody* rb = bodies_[i];
        btRigidBody* body = rb->body_.get();
        bool write;
        if (rb->isKinematic) {
            write = rb->moved_;
        } else {
            // One more write after falling asleep: the step that sent it to sleep moved it.
            bool active = body->isActive();
            write = active || rb->awake_;
            rb->awake_ = active;
        }
        rb->moved_ = false;
        if (!write) continue;
        const btTransform& pose = body->getWorldTransform();
        Transform* t = rb->gameObject()->transform();
        t->SetPosition(FromBt(pose.getOrigin()));
        t->SetRotation(FromBt(pose.getRotation()));
        t->hasChanged = false;
        if (!rb->triggers_.empty()) PlaceTriggers(rb);
    }
}

// --- layers ---

void PhysicsWorld::LayerChanged(btCollisionObject* o, int layer) {
    btBroadphaseProxy* p = o->getBroadphaseHandle();
    if (!p) return;
    p->m_collisionFilterGroup = LayerBit(layer);
    p->m_collisionFilterMask = Mask(layer);
    relayered_.push_back(p);
}

void PhysicsWorld::Refilter() {
    // Existing pairs are checked again; then the changed proxies look for pairs that are
    // now allowed, which the broadphase would only find once something moved.
    RefilterPairs drop(bt_->filter);
    bt_->pairs()->processAllOverlappingPairs(&drop, &bt_->dispatcher);
    for (btBroadphaseProxy* p : relayered_) {
        RequeryPairs add(p, bt_->pairs());
        bt_->broadphase.aabbTest(p->m_aabbMin, p->m_aabbMax, add);
    }
    relayered_.clear();
}

}  // namespace engine
