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

// The records hold every object a body's passes touch, so those can be fetched a few
// bodies ahead, all at once, while the current body is worked on. The sync pass reads
// only the component's settings (moves, layer changes and pending forces are signalled);
// the write-back reads the Bullet body's pose and activation state and writes the
// transform.
enum class Pass { Sync, WriteBack };
template <Pass kPass, class Record>
void PrefetchAhead(const std::vector<Record>& records, size_t i) {
    constexpr size_t kAhead = 8;
    if (i + kAhead >= records.size()) return;
    const Record& r = records[i + kAhead];
    if constexpr (kPass == Pass::Sync) {
        // The settings, wherever they fall in the component's lines.
        __builtin_prefetch(&r.component->mass);
        __builtin_prefetch(&r.component->sleepThreshold);
    } else {
        __builtin_prefetch(r.transform);
        __builtin_prefetch(reinterpret_cast<const char*>(r.transform) + 64);
        const char* body = reinterpret_cast<const char*>(r.body);
        __builtin_prefetch(body);  // the pose: btCollisionObject's first two lines
        __builtin_prefetch(body + 64);
        __builtin_prefetch(body + 240);  // the activation state (Bullet 3.2x layout)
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
    // leaves the Bullet world, its components are let go and its Bullet objects go with
    // the world's states.
    for (Collider* c : triggers_)
        if (StateOf(c).object) bt_->world.removeCollisionObject(StateOf(c).object.get());
    for (Collider* c : tracked_)
        if (StateOf(c).object && StateOf(c).triggerIndex < 0 && StateOf(c).object->getBroadphaseHandle())
            bt_->world.removeCollisionObject(StateOf(c).object.get());
    for (BodyRecord& r : records_) {
        Rigidbody* rb = r.component;
        r.object->transform()->Watch(nullptr, -1);
        if (r.body->isInWorld()) bt_->world.removeRigidBody(r.body);
        PhysicsAccess::Leave(*rb, PhysicsAccess::KeptVelocity(*rb), PhysicsAccess::KeptAngularVelocity(*rb));
        PhysicsAccess::SetIndex(*rb, -1);
    }
    for (Collider* c : tracked_) c->transform()->Watch(nullptr, -1);
    for (auto& state : colliders_)
        if (state->owner) PhysicsAccess::Leave(*state->owner);
}

btDiscreteDynamicsWorld& PhysicsWorld::dynamicsWorld() {
    return bt_->world;
}

void PhysicsWorld::SetGravity(Vector3 g) {
    gravity_ = g;
    bt_->world.setGravity(ToBt(g));
    // Bullet updates only awake bodies; sleeping ones would wake with the old gravity.
    for (BodyRecord& r : records_)
        if (r.component->useGravity && !r.component->isKinematic) {
            r.body->setGravity(ToBt(g));
            r.body->activate(true);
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
    int slot;
    if (freeSlots_.empty()) {
        slot = static_cast<int>(colliders_.size());
        colliders_.push_back(std::make_unique<ColliderState>());
    } else {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
        *colliders_[static_cast<size_t>(slot)] = ColliderState{};
    }
    colliders_[static_cast<size_t>(slot)]->owner = c;
    PhysicsAccess::Enter(*c, this, slot);
    Link(c);
}

void PhysicsWorld::RemoveCollider(Collider* c, bool report) {
    Unlink(c);
    std::erase(dirtyColliders_, c);
    int slot = PhysicsAccess::Slot(*c);
    colliders_[static_cast<size_t>(slot)]->owner = nullptr;
    freeSlots_.push_back(slot);
    PhysicsAccess::Leave(*c);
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
        if (survivor && PhysicsAccess::World(*survivor) && gone)
            Deliver(survivor.get(), gone.get(), Report::Exit);
}

void PhysicsWorld::ColliderChanged(Collider* c) {
    if (StateOf(c).dirty) return;
    StateOf(c).dirty = true;
    dirtyColliders_.push_back(c);
}

Bounds PhysicsWorld::BoundsOf(const Collider* c) const {
    const ColliderState& s = StateOf(c);
    if (!s.shape) return {};
    btTransform pose;
    if (s.object)
        pose = s.object->getWorldTransform();
    else if (s.attached)
        pose = BodyAt(PhysicsAccess::Index(*s.attached))->getWorldTransform() *
               ToBt(s.localPosition, s.localRotation);
    else
        return {};
    btVector3 lo, hi;
    s.shape->getAabb(pose, lo, hi);
    return Bounds::FromMinMax(FromBt(lo), FromBt(hi));
}

PhysicsWorld::BodyRecord& PhysicsWorld::RecordOf(const Rigidbody* rb) {
    return records_[static_cast<size_t>(PhysicsAccess::Index(*rb))];
}

PhysicsWorld::BodyBuild& PhysicsWorld::BuildOf(const Rigidbody* rb) {
    return builds_[static_cast<size_t>(PhysicsAccess::Index(*rb))];
}

BodyState& PhysicsWorld::StateOf(const Rigidbody* rb) {
    return states_[static_cast<size_t>(PhysicsAccess::Index(*rb))];
}

ColliderState& PhysicsWorld::StateOf(const Collider* c) const {
    return *colliders_[static_cast<size_t>(PhysicsAccess::Slot(*c))];
}

Rigidbody* PhysicsWorld::AttachedOf(const Collider* c) const {
    return StateOf(c).attached;
}

void PhysicsWorld::SetFlag(Rigidbody* rb, uint8_t flag, bool on) {
    if (PhysicsAccess::Index(*rb) < 0) return;
    uint8_t& f = RecordOf(rb).flags;
    f = on ? static_cast<uint8_t>(f | flag) : static_cast<uint8_t>(f & ~flag);
}

void PhysicsWorld::AddRigidbody(Rigidbody* rb) {
    PhysicsAccess::Enter(*rb, this);
    Transform* t = rb->transform();
    PhysicsAccess::SetIndex(*rb, static_cast<int>(records_.size()));
    BodyState& state = states_.emplace_back();
    state.emptyShape = std::make_unique<btEmptyShape>();
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, state.emptyShape.get());
    state.body = std::make_unique<btRigidBody>(info);
    btRigidBody* body = state.body.get();
    records_.push_back({body, t, rb->gameObject(), rb, rb->gameObject()->layer(), kAwake});
    builds_.push_back({{}, t->lossyScale()});
    int layer = records_.back().layer;
    // So that the first configuration sets the kind.
    builds_.back().settings.isKinematic = !rb->isKinematic;
    WatchOf(t).bodies.push_back(rb);
    if (PhysicsAccess::HasMotion(*rb)) QueueMotion(rb);
    btTransform pose = ToBt(t->position(), t->rotation());
    body->setWorldTransform(pose);
    body->setInterpolationWorldTransform(pose);
    body->setUserPointer(rb);
    body->setUserIndex(rb->GetInstanceID());
    ConfigureBody(rb, lastDt_);
    body->setLinearVelocity(ToBt(PhysicsAccess::KeptVelocity(*rb)));
    body->setAngularVelocity(ToBt(PhysicsAccess::KeptAngularVelocity(*rb)));
    // Colliders already in the world below this body now move with it.
    std::vector<Collider*> found;
    CollectColliders(t, rb, found);
    for (Collider* c : found) {
        Unlink(c);
        Link(c);
    }
    // A body that gained solid parts enters the Bullet world when its shape is built;
    // adding it here only to take it out again would clean its pairs out of the whole
    // pair cache once per new body.
    if (!StateOf(rb).shapeDirty) bt_->world.addRigidBody(body, LayerBit(layer), Mask(layer));
}

void PhysicsWorld::RemoveRigidbody(Rigidbody* rb) {
    btRigidBody* body = StateOf(rb).body.get();
    // FindBody passes over it from here on; its record stays until the end.
    PhysicsAccess::Leave(*rb, FromBt(body->getLinearVelocity()), FromBt(body->getAngularVelocity()));
    // When the body's object is being deactivated or destroyed, its colliders are about
    // to be disabled too; they wait unlinked (as dirty) instead of turning static first.
    bool goingAway = !rb->gameObject()->activeInHierarchy();
    std::vector<Collider*> attached = StateOf(rb).parts;
    attached.insert(attached.end(), StateOf(rb).triggers.begin(), StateOf(rb).triggers.end());
    for (Collider* c : attached) {
        Unlink(c);
        if (goingAway)
            ColliderChanged(c);
        else
            Link(c);
    }
    if (body->isInWorld()) Leave(body);
    std::erase(dirtyBodies_, rb);
    StateOf(rb).shapeDirty = false;
    if (StateOf(rb).motionQueued) {
        std::erase(motions_, rb);
        StateOf(rb).motionQueued = false;
    }
    Transform* t = rb->transform();
    if (t->watchTag() >= 0) {
        std::erase(watches_[static_cast<size_t>(t->watchTag())].bodies, rb);
        Unwatch(t);
    }
    auto index = static_cast<size_t>(PhysicsAccess::Index(*rb));
    // Its Bullet objects go with its state, out of the Bullet world by now.
    BodyState gone = std::move(states_[index]);
    records_[index] = records_.back();
    builds_[index] = builds_.back();
    states_[index] = std::move(states_.back());
    PhysicsAccess::SetIndex(*records_.back().component, static_cast<int>(index));
    records_.pop_back();
    builds_.pop_back();
    states_.pop_back();
    PhysicsAccess::SetIndex(*rb, -1);
}

Rigidbody* PhysicsWorld::FindBody(Transform* t) const {
    for (; t; t = t->parent())
        if (Rigidbody* rb = t->gameObject()->GetComponent<Rigidbody>();
            rb && PhysicsAccess::World(*rb) == this)
            return rb;
    return nullptr;
}

void PhysicsWorld::CollectColliders(Transform* t, Rigidbody* rb, std::vector<Collider*>& out) const {
    GameObject* go = t->gameObject();
    if (go != rb->gameObject())
        if (Rigidbody* own = go->GetComponent<Rigidbody>(); own && PhysicsAccess::World(*own) == this)
            return;  // keeps its own
    for (auto& comp : go->components())
        if (auto* c = dynamic_cast<Collider*>(comp.get());
            c && PhysicsAccess::World(*c) == this && !PhysicsAccess::Unbounded(*c))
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
    if (StateOf(c).trackedIndex >= 0) return;
    StateOf(c).trackedIndex = static_cast<int>(tracked_.size());
    tracked_.push_back(c);
    WatchOf(c->transform()).colliders.push_back(c);
}

void PhysicsWorld::Untrack(Collider* c) {
    if (StateOf(c).trackedIndex < 0) return;
    Collider* last = tracked_.back();
    tracked_[StateOf(c).trackedIndex] = last;
    StateOf(last).trackedIndex = StateOf(c).trackedIndex;
    tracked_.pop_back();
    StateOf(c).trackedIndex = -1;
    Transform* t = c->transform();
    if (t->watchTag() >= 0) {
        std::erase(watches_[static_cast<size_t>(t->watchTag())].colliders, c);
        Unwatch(t);
    }
}

PhysicsWorld::Watch& PhysicsWorld::WatchOf(Transform* t) {
    int tag = t->watchTag();
    if (tag < 0) {
        if (freeWatches_.empty()) {
            tag = static_cast<int>(watches_.size());
            watches_.emplace_back();
        } else {
            tag = freeWatches_.back();
            freeWatches_.pop_back();
        }
        t->Watch(&moved_, tag);
    }
    return watches_[static_cast<size_t>(tag)];
}

void PhysicsWorld::Unwatch(Transform* t) {
    int tag = t->watchTag();
    const Watch& w = watches_[static_cast<size_t>(tag)];
    if (!w.bodies.empty() || !w.colliders.empty()) return;  // still watched for another
    t->Watch(nullptr, -1);
    freeWatches_.push_back(tag);
}

void PhysicsWorld::QueueMotion(Rigidbody* rb) {
    bool& queued = StateOf(rb).motionQueued;
    if (queued) return;
    queued = true;
    motions_.push_back(rb);
}

void PhysicsWorld::ComputeLocalPose(Collider* c, Rigidbody* rb) const {
    const Transform* bt = rb->transform();
    Quaternion inv = Quaternion::Inverse(bt->rotation());
    btTransform world = ColliderWorldPose(c);
    StateOf(c).localPosition = inv * (FromBt(world.getOrigin()) - bt->position());
    StateOf(c).localRotation = (inv * FromBt(world.getRotation())).normalized();
}

void PhysicsWorld::Link(Collider* c) {
    GameObject* go = c->gameObject();
    StateOf(c).layer = go->layer();
    StateOf(c).builtScale = Abs(c->transform()->lossyScale());
    StateOf(c).shape = PhysicsAccess::CreateShape(*c, StateOf(c).builtScale);
    StateOf(c).shape->setUserPointer(c);
    Rigidbody* rb = PhysicsAccess::Unbounded(*c) ? nullptr : FindBody(c->transform());
    StateOf(c).attached = rb;
    if (rb) ComputeLocalPose(c, rb);
    if (PhysicsAccess::Unbounded(*c) && go->GetComponentInParent<Rigidbody>() && !c->isTrigger())
        runtime_->log().Warning("PlaneCollider on '" + go->name +
                                "' stays static: a ground plane cannot move with a Rigidbody");

    if (c->isTrigger()) {
        auto ghost = std::make_unique<btGhostObject>();
        ghost->setCollisionShape(StateOf(c).shape.get());
        ghost->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                 btCollisionObject::CF_STATIC_OBJECT);
        // Always awake, so that pairs with resting bodies keep being tested.
        ghost->setActivationState(DISABLE_DEACTIVATION);
        ghost->setUserPointer(c);
        ghost->setUserIndex(rb ? rb->GetInstanceID() : 0);
        ghost->setUserIndex2(kTrigger | (PhysicsAccess::Unbounded(*c) ? kPlane : 0));
        ghost->setWorldTransform(rb ? StateOf(rb).body->getWorldTransform() *
                                          ToBt(StateOf(c).localPosition, StateOf(c).localRotation)
                                    : ColliderWorldPose(c));
        StateOf(c).object = std::move(ghost);
        AddObject(StateOf(c).object.get(), StateOf(c).layer);
        StateOf(c).triggerIndex = static_cast<int>(triggers_.size());
        triggers_.push_back(c);
        if (rb) {
            StateOf(rb).triggers.push_back(c);
            SetFlag(rb, kHasTriggers, true);
        }
    } else if (rb) {
        StateOf(rb).parts.push_back(c);
        MarkBodyDirty(rb);
    } else {
        auto obj = std::make_unique<btCollisionObject>();
        obj->setCollisionShape(StateOf(c).shape.get());
        obj->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        obj->setUserPointer(c);
        obj->setUserIndex(0);
        obj->setUserIndex2(PhysicsAccess::Unbounded(*c) ? kPlane : 0);
        obj->setWorldTransform(ColliderWorldPose(c));
        StateOf(c).object = std::move(obj);
        // Enters the Bullet world at the next flush: a collider whose body comes right
        // after it (added first on the same object) never enters as a static object.
        pendingStatic_.push_back(c);
    }
    if (!rb || go != rb->gameObject()) Track(c);
    if (rb && go != rb->gameObject() && !c->isTrigger()) StateOf(rb).hasChildParts = true;
    if (PhysicsAccess::Unbounded(*c)) planes_.push_back(c);
    aabbsStale_ = true;
}

void PhysicsWorld::Unlink(Collider* c) {
    if (StateOf(c).object) {
        if (StateOf(c).object->getBroadphaseHandle())
            Leave(StateOf(c).object.get());
        else if (auto it = std::find(pendingStatic_.rbegin(), pendingStatic_.rend(), c);
                 it != pendingStatic_.rend())
            pendingStatic_.erase(std::next(it).base());
        StateOf(c).object.reset();
    }
    if (StateOf(c).triggerIndex >= 0) {
        Collider* last = triggers_.back();
        triggers_[StateOf(c).triggerIndex] = last;
        StateOf(last).triggerIndex = StateOf(c).triggerIndex;
        triggers_.pop_back();
        StateOf(c).triggerIndex = -1;
    }
    if (Rigidbody* rb = StateOf(c).attached) {
        if (std::erase(StateOf(rb).parts, c)) MarkBodyDirty(rb);
        if (std::erase(StateOf(rb).triggers, c)) SetFlag(rb, kHasTriggers, !StateOf(rb).triggers.empty());
        StateOf(c).attached = nullptr;
    }
    Untrack(c);
    std::erase(planes_, c);
    // The body's compound may still point at the shape until it is rebuilt.
    if (StateOf(c).shape) retired_.push_back(std::move(StateOf(c).shape));
}

void PhysicsWorld::MarkBodyDirty(Rigidbody* rb) {
    if (StateOf(rb).shapeDirty || !PhysicsAccess::World(*rb)) return;
    StateOf(rb).shapeDirty = true;
    dirtyBodies_.push_back(rb);
}

void PhysicsWorld::RebuildBody(Rigidbody* rb) {
    btRigidBody* body = StateOf(rb).body.get();
    if (body->isInWorld()) Leave(body);
    StateOf(rb).compound.reset();
    StateOf(rb).hasChildParts = false;
    btCollisionShape* shape = StateOf(rb).emptyShape.get();
    if (StateOf(rb).parts.size() == 1 && StateOf(rb).parts[0]->gameObject() == rb->gameObject() &&
        StateOf(rb).parts[0]->center() == Vector3::zero()) {
        shape = StateOf(StateOf(rb).parts[0]).shape.get();
    } else if (!StateOf(rb).parts.empty()) {
        StateOf(rb).compound =
            std::make_unique<btCompoundShape>(true, static_cast<int>(StateOf(rb).parts.size()));
        for (Collider* c : StateOf(rb).parts) {
            StateOf(rb).compound->addChildShape(ToBt(StateOf(c).localPosition, StateOf(c).localRotation),
                                                StateOf(c).shape.get());
            if (c->gameObject() != rb->gameObject()) StateOf(rb).hasChildParts = true;
        }
        shape = StateOf(rb).compound.get();
    }
    body->setCollisionShape(shape);
    BuildOf(rb).settings.mass = -1;  // the inertia follows the new shape
    ConfigureBody(rb, lastDt_);
    int layer = RecordOf(rb).layer;
    bt_->world.addRigidBody(body, LayerBit(layer), Mask(layer));
    body->activate(true);
    SetFlag(rb, kAwake, true);
    aabbsStale_ = true;
}

// Settings into an out-of-world body, or one whose kind (kinematic or not) is unchanged.
void PhysicsWorld::ConfigureBody(Rigidbody* rb, float dt) {
    btRigidBody* body = StateOf(rb).body.get();
    Built& b = BuildOf(rb).settings;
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
            if (body->getCollisionShape() != StateOf(rb).emptyShape.get())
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
    SetFlag(rb, kKinematic, kinematic);
    body->setUserIndex2((kinematic ? 0 : kDynamic) |
                        (body->getCollisionShape() == StateOf(rb).emptyShape.get() ? kEmpty : 0));
}

void PhysicsWorld::ApplySettings(Rigidbody* rb, float dt) {
    // Bullet keeps static, kinematic and dynamic bodies apart: a change of kind re-adds.
    bool readd = rb->isKinematic != BuildOf(rb).settings.isKinematic && StateOf(rb).body->isInWorld();
    if (readd) Leave(StateOf(rb).body.get());
    ConfigureBody(rb, dt);
    if (readd) {
        int layer = RecordOf(rb).layer;
        bt_->world.addRigidBody(StateOf(rb).body.get(), LayerBit(layer), Mask(layer));
        SetFlag(rb, kAwake, true);
    }
}

void PhysicsWorld::PlaceTriggers(Rigidbody* rb) {
    const btTransform& pose = StateOf(rb).body->getWorldTransform();
    for (Collider* c : StateOf(rb).triggers)
        StateOf(c).object->setWorldTransform(pose * ToBt(StateOf(c).localPosition, StateOf(c).localRotation));
}

void PhysicsWorld::FlushDirty() {
    while (!dirtyColliders_.empty()) {
        std::vector<Collider*> batch;
        batch.swap(dirtyColliders_);
        for (Collider* c : batch) {
            StateOf(c).dirty = false;
            Unlink(c);
            Link(c);
        }
    }
    // Static objects before the bodies made with them, as a scene lists its ground before
    // what rests on it: Bullet's broadphase and islands then come out in the order a
    // world built by hand has (a ground entering after thousands of bodies costs them
    // about a tenth more per step).
    for (Collider* c : pendingStatic_) {
        AddObject(StateOf(c).object.get(), StateOf(c).layer);
        // Static objects sleep: resting bodies against them need no new tests.
        StateOf(c).object->setActivationState(ISLAND_SLEEPING);
    }
    pendingStatic_.clear();
    for (size_t i = 0; i < dirtyBodies_.size(); ++i) {
        Rigidbody* rb = dirtyBodies_[i];
        StateOf(rb).shapeDirty = false;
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
        for (const BodyRecord& r : records_)
            if (btBroadphaseProxy* p = r.body->getBroadphaseHandle()) {
                p->m_collisionFilterMask = Mask(r.layer);
                relayered_.push_back(p);
            }
        auto remask = [&](Collider* c) {
            if (!StateOf(c).object) return;
            if (btBroadphaseProxy* p = StateOf(c).object->getBroadphaseHandle()) {
                p->m_collisionFilterMask = Mask(StateOf(c).layer);
                relayered_.push_back(p);
            }
        };
        for (Collider* c : tracked_) remask(c);
        for (Collider* c : triggers_)
            if (StateOf(c).trackedIndex < 0) remask(c);
    }
    FlushDirty();
    for (size_t i = 0; i < records_.size(); ++i) {
        PrefetchAhead<Pass::Sync>(records_, i);
        SyncSettings(records_[i].component, builds_[i].settings, dt);
    }
    // Only what moved since the last sync: the watched transforms signal their changes.
    taken_.swap(moved_);
    for (Transform* t : taken_) {
        if (!t->hasChanged || t->watchTag() < 0) continue;  // written back by the step after it moved
        const Watch& w = watches_[static_cast<size_t>(t->watchTag())];
        for (Rigidbody* rb : w.bodies) BodyMoved(rb, t);
        for (Collider* c : w.colliders) ColliderMoved(c, t);
    }
    SyncLayers();
    if constexpr (kWithMotion) TakeMoves(dt);
    // Rescaled colliders and moved parts found above.
    FlushDirty();
    if (!relayered_.empty() || matrixChanged_) Refilter();
    matrixChanged_ = false;
    for (Transform* t : taken_) t->hasChanged = false;
    taken_.clear();
}

void PhysicsWorld::SyncSettings(Rigidbody* rb, const Built& b, float dt) {
    if (rb->isKinematic != b.isKinematic || std::max(rb->mass, 1e-7f) != b.mass ||
        rb->useGravity != b.useGravity || rb->drag != b.drag || rb->angularDrag != b.angularDrag ||
        dt != b.dt || rb->constraints != b.constraints || rb->sleepThreshold != b.sleepThreshold)
        ApplySettings(rb, dt);
}

void PhysicsWorld::BodyMoved(Rigidbody* rb, Transform* t) {
    // An object can swap its transform for a derived kind (a UI rectangle), which then
    // signals in its place.
    BodyRecord& r = RecordOf(rb);
    r.transform = t;
    Vector3 scale = t->lossyScale();
    if (Vector3& built = BuildOf(rb).scale; scale != built) {
        // Colliders on the body's own object take the new scale; those on children see it themselves.
        built = scale;
        for (Collider* c : StateOf(rb).parts)
            if (c->gameObject() == rb->gameObject()) ColliderChanged(c);
        for (Collider* c : StateOf(rb).triggers)
            if (c->gameObject() == rb->gameObject()) ColliderChanged(c);
    }
    Teleport(r, t->position(), t->rotation());
}

void PhysicsWorld::SyncLayers() {
    // Layers change seldom and signal only that some object's did: then all are compared.
    uint64_t count = GameObject::layerChangeCount();
    if (count == layerChanges_) return;
    layerChanges_ = count;
    for (BodyRecord& r : records_) {
        int layer = r.object->layer();
        if (layer == r.layer) continue;
        r.layer = layer;
        LayerChanged(r.body, layer);
        for (Collider* c : StateOf(r.component).triggers)
            if (StateOf(c).trackedIndex < 0 && StateOf(c).layer != layer) {
                StateOf(c).layer = layer;
                LayerChanged(StateOf(c).object.get(), layer);
            }
    }
    for (Collider* c : tracked_) {
        int layer = c->gameObject()->layer();
        if (layer != StateOf(c).layer && StateOf(c).object) {
            StateOf(c).layer = layer;
            LayerChanged(StateOf(c).object.get(), layer);
        }
    }
}

void PhysicsWorld::TakeMoves(float dt) {
    for (Rigidbody* rb : motions_) {
        StateOf(rb).motionQueued = false;
        ApplyMotion(RecordOf(rb), dt);
    }
    motions_.clear();
}

void PhysicsWorld::ColliderMoved(Collider* c, Transform* t) {
    if (Abs(t->lossyScale()) != StateOf(c).builtScale) {
        ColliderChanged(c);
        return;
    }
    if (Rigidbody* rb = StateOf(c).attached) {
        Vector3 oldPos = StateOf(c).localPosition;
        Quaternion oldRot = StateOf(c).localRotation;
        ComputeLocalPose(c, rb);
        if (Near(oldPos, StateOf(c).localPosition) && Near(oldRot, StateOf(c).localRotation)) {
            // Float noise of the body's own move: keep the exact offset the shape was built with.
            StateOf(c).localPosition = oldPos;
            StateOf(c).localRotation = oldRot;
            return;
        }
        if (c->isTrigger())
            StateOf(c).object->setWorldTransform(StateOf(rb).body->getWorldTransform() *
                                                 ToBt(StateOf(c).localPosition, StateOf(c).localRotation));
        else
            MarkBodyDirty(rb);
        return;
    }
    StateOf(c).object->setWorldTransform(ColliderWorldPose(c));
    // Static objects are left out of the per-step box update.
    bt_->world.updateSingleAabb(StateOf(c).object.get());
}

void PhysicsWorld::Teleport(BodyRecord& r, Vector3 p, Quaternion q) {
    btRigidBody* body = r.body;
    btTransform pose = ToBt(p, q);
    body->setWorldTransform(pose);
    // Also the previous pose, so that a kinematic body gets no velocity out of a jump.
    body->setInterpolationWorldTransform(pose);
    if (!(r.flags & kKinematic)) body->activate(true);
    r.flags |= kAwake;
    if (r.flags & kHasTriggers) PlaceTriggers(r.component);
    aabbsStale_ = true;
}

void PhysicsWorld::ApplyMotion(BodyRecord& r, float dt) {
    Rigidbody* rb = r.component;
    btRigidBody* body = r.body;
    if (btTransform pose = body->getWorldTransform(); PhysicsAccess::TakeMove(*rb, pose)) {
        body->setWorldTransform(pose);
        // Kinematic: the previous pose stays, and Bullet derives the sweep's velocity from it.
        if (!rb->isKinematic) {
            body->setInterpolationWorldTransform(pose);
            body->activate(true);
        }
        r.flags |= kMoved | kAwake;
        if (r.flags & kHasTriggers) PlaceTriggers(rb);
    }
    if (PhysicsAccess::HasForces(*rb)) {
        if (!rb->isKinematic) {
            const Vector3(&lin)[4] = PhysicsAccess::Forces(*rb)[0];
            const Vector3(&ang)[4] = PhysicsAccess::Forces(*rb)[1];
            float mass = BuildOf(rb).settings.mass;
            body->applyCentralForce(ToBt(lin[0]));  // Bullet applies the freeze factors to forces
            btVector3 dv = ToBt(lin[1] * dt + lin[2] / mass + lin[3]) * body->getLinearFactor();
            body->setLinearVelocity(body->getLinearVelocity() + dv);
            body->applyTorque(ToBt(ang[0]));
            body->applyTorqueImpulse(ToBt(ang[2]));
            btVector3 dw = ToBt(ang[1] * dt + ang[3]) * body->getAngularFactor();
            body->setAngularVelocity(body->getAngularVelocity() + dw);
            body->activate(true);
            r.flags |= kAwake;
        }
        PhysicsAccess::ClearForces(*rb);
    }
}

void PhysicsWorld::WriteBack() {
    for (size_t i = 0; i < records_.size(); ++i) {
        PrefetchAhead<Pass::WriteBack>(records_, i);
        BodyRecord& r = records_[i];
        btRigidBody* body = r.body;
        bool write;
        if (r.flags & kKinematic) {
            write = r.flags & kMoved;
        } else {
            // One more write after falling asleep: the step that sent it to sleep moved it.
            bool active = body->isActive();
            write = active || (r.flags & kAwake);
            r.flags = static_cast<uint8_t>(active ? r.flags | kAwake : r.flags & ~kAwake);
        }
        r.flags &= static_cast<uint8_t>(~kMoved);
        if (!write) continue;
        const btTransform& pose = body->getWorldTransform();
        Transform* t = r.transform;
        // Set beforehand, so that the body's own pose does not signal a move; children
        // moved with it still do.
        t->hasChanged = true;
        t->SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
        t->hasChanged = false;
        if (r.flags & kHasTriggers) PlaceTriggers(r.component);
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
