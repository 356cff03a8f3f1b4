// The physics world's trigger reports: the overlaps of the last step against those of
// the step before, delivered as exits, enters and stays.

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldInternal.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

// One key for a pair whichever collider comes first: IDs 7 and 3 both ways give 3 in the upper
// half and 7 in the lower. The step through uint32_t keeps a negative ID from spreading its sign
// over the upper half.
uint64_t PairKey(const Collider* a, const Collider* b) {
    auto ia = static_cast<uint64_t>(static_cast<uint32_t>(a->GetInstanceID()));
    auto ib = static_cast<uint64_t>(static_cast<uint32_t>(b->GetInstanceID()));
    return ia < ib ? (ia << 32) | ib : (ib << 32) | ia;
}

}  // namespace

// Finds the collider through the shape's user pointer, which Link sets. A compound belongs to
// several colliders, so there the child index decides; an index out of range gives null, as does
// an empty shape.
Collider* PhysicsWorld::ResolveCollider(const btCollisionObject* o, int childIndex) {
    const btCollisionShape* shape = o->getCollisionShape();
    if (shape->isCompound()) {
        auto* compound = static_cast<const btCompoundShape*>(shape);
        if (childIndex < 0 || childIndex >= compound->getNumChildShapes()) return nullptr;
        shape = compound->getChildShape(childIndex);
    }
    return static_cast<Collider*>(shape->getUserPointer());
}

// Binary search, valid only while pairs_ is sorted by key; erasing single pairs keeps that order.
std::vector<PhysicsWorld::TriggerPair>::iterator PhysicsWorld::FindPair(uint64_t key) {
    auto it = std::lower_bound(pairs_.begin(), pairs_.end(), key,
                               [](const TriggerPair& p, uint64_t k) { return p.key < k; });
    return it != pairs_.end() && it->key == key ? it : pairs_.end();
}

// Builds the current overlaps in found_, compares them with pairs_ by key, then delivers the
// differences. Callbacks can change pairs_ but run only after all lists are complete.
void PhysicsWorld::ReportTriggers() {
    // Overlaps the last step's narrow phase found, one per collider pair.
    found_.clear();
    btOverlappingPairCache* cache = bt_->pairs();
    for (Collider* c : triggers_) {
        auto* ghost = static_cast<btGhostObject*>(StateOf(c).object.get());
        for (int i = 0; i < ghost->getNumOverlappingObjects(); ++i) {
            btCollisionObject* other = ghost->getOverlappingObject(i);
            btBroadphasePair* pair =
                cache->findPair(ghost->getBroadphaseHandle(), other->getBroadphaseHandle());
            // A ghost lists whatever its box overlaps; without an algorithm the narrow phase has
            // produced no contacts to read.
            if (!pair || !pair->m_algorithm) continue;
            // getAllContactManifolds appends, so the shared scratch array is emptied for each
            // pair.
            bt_->manifolds.resize(0);
            pair->m_algorithm->getAllContactManifolds(bt_->manifolds);
            for (int m = 0; m < bt_->manifolds.size(); ++m) {
                btPersistentManifold* manifold = bt_->manifolds[m];
                bool ghostFirst = manifold->getBody0() == ghost;
                for (int k = 0; k < manifold->getNumContacts(); ++k) {
                    const btManifoldPoint& pt = manifold->getContactPoint(k);
                    // Bullet also keeps contacts for shapes that are close but still apart; only
                    // real penetration counts as an overlap.
                    if (pt.getDistance() >= 0) continue;
                    // The index must come from the other object's side of the contact, and either
                    // object can be body 0.
                    Collider* o = ResolveCollider(other, ghostFirst ? pt.m_index1 : pt.m_index0);
                    if (!o || o == c) continue;
                    uint64_t key = PairKey(c, o);
                    // Uses the same unsigned order as PairKey, so a is the collider with the lower
                    // ID and the kToldA and kToldB bits keep their meaning from step to step.
                    bool cLow =
                        static_cast<uint32_t>(c->GetInstanceID()) < static_cast<uint32_t>(o->GetInstanceID());
                    found_.push_back({key, cLow ? c : o, cLow ? o : c, 0});
                    // One contact settles this manifold; the next may belong to another child
                    // collider of the same body.
                    break;
                }
            }
        }
    }
    std::sort(found_.begin(), found_.end(),
              [](const TriggerPair& x, const TriggerPair& y) { return x.key < y.key; });
    // Two overlapping triggers find each other and enter the same pair twice.
    found_.erase(std::unique(found_.begin(), found_.end(),
                             [](const TriggerPair& x, const TriggerPair& y) { return x.key == y.key; }),
                 found_.end());

    // What ended, began and went on, against the previous overlaps.
    exits_.clear();
    enters_.clear();
    stays_.clear();
    size_t i = 0, j = 0;
    // Walks both sorted lists together. Old keys {3, 5} against new keys {5, 8} make 3 an exit, 5
    // a pair that goes on and 8 an enter.
    while (i < pairs_.size() || j < found_.size()) {
        if (j == found_.size() || (i < pairs_.size() && pairs_[i].key < found_[j].key)) {
            // A pair neither side was told of ends silently.
            if (pairs_[i].told) exits_.push_back(pairs_[i]);
            ++i;
        } else if (i == pairs_.size() || found_[j].key < pairs_[i].key) {
            enters_.push_back(found_[j].key);
            ++j;
        } else {
            // The told bits live on in the new record. If one side still lacks its enter, the pair
            // goes through enters_ again, where the side already told is skipped.
            found_[j].told = pairs_[i].told;
            (found_[j].told == (kToldA | kToldB) ? stays_ : enters_).push_back(found_[j].key);
            ++i;
            ++j;
        }
    }
    // Done before any callback, so that RemoveCollider edits the same list that FindPair searches
    // below.
    pairs_.swap(found_);

    // Exits first, so that an object moving from one zone into the next leaves before it
    // enters. A callback may disable a collider, which reports its exits at once and drops
    // its pairs; so each report looks its pair up again.
    for (size_t e = 0; e < exits_.size(); ++e) {
        TriggerPair& x = exits_[e];
        if (x.told & kToldA) {
            x.told &= ~kToldA;
            Deliver(x.a, x.b, Report::Exit);
        }
        // Read again after the first delivery: if that callback removed either collider,
        // RemoveCollider has cleared the bits in this entry.
        if (x.told & kToldB) {
            x.told &= ~kToldB;
            Deliver(x.b, x.a, Report::Exit);
        }
    }
    exits_.clear();
    for (uint64_t key : enters_) {
        auto it = FindPair(key);
        if (it != pairs_.end() && !(it->told & kToldA)) {
            // Set before the call: if a disables b in its callback, RemoveCollider sees that a
            // heard the enter and sends it the exit. The pair is then gone, and b gets no enter.
            it->told |= kToldA;
            Collider* a = it->a;
            Collider* b = it->b;
            Deliver(a, b, Report::Enter);
            // The callback may have erased pairs, which invalidates the old iterator.
            it = FindPair(key);
        }
        if (it != pairs_.end() && !(it->told & kToldB)) {
            it->told |= kToldB;
            Collider* a = it->a;
            Collider* b = it->b;
            Deliver(b, a, Report::Enter);
        }
    }
    for (uint64_t key : stays_) {
        auto it = FindPair(key);
        if (it == pairs_.end()) continue;
        Collider* a = it->a;
        Collider* b = it->b;
        Deliver(a, b, Report::Stay);
        // The pointers a and b are used again only if the pair outlived the first callback.
        if (FindPair(key) != pairs_.end()) Deliver(b, a, Report::Stay);
    }
}

// Reports to the collider's own object and then to its body's object if that is another one. A
// collider on a child thus reaches scripts on both, while one beside its Rigidbody is reported
// once.
void PhysicsWorld::Deliver(Collider* self, Collider* other, Report kind) {
    GameObject* go = self->gameObject();
    Rigidbody* rb = StateOf(self).attached;
    GameObject* body = rb && rb->gameObject() != go ? rb->gameObject() : nullptr;
    // Taken before the first Send, whose callbacks may destroy the other collider or the body's
    // object.
    Ref<Collider> otherRef(other);
    Ref<GameObject> bodyRef(body);
    Send(go, otherRef, kind);
    if (bodyRef) Send(body, otherRef, kind);
}

void PhysicsWorld::Send(GameObject* go, const Ref<Collider>& other, Report kind) {
    // Every component hears it, enabled or not, as in the engine this stands in for. A
    // callback may destroy components, the object or the other collider at once: each
    // call checks that its target is still there.
    Ref<GameObject> self(go);
    // Up to 16 components are listed on the stack; only larger objects cost an allocation.
    constexpr size_t kInline = 16;
    Component* inlineTargets[kInline];
    std::vector<Component*> moreTargets;
    size_t n = go->components().size();
    Component** targets = inlineTargets;
    if (n > kInline) {
        moreTargets.resize(n);
        targets = moreTargets.data();
    }
    // A fixed list, since callbacks may add or remove components during the loop. Components added
    // meanwhile do not hear this report.
    for (size_t i = 0; i < n; ++i) targets[i] = go->components()[i].get();
    // Indexed by the value of Report, so the order here must follow that enum.
    static constexpr const char* kNames[] = {"OnTriggerEnter", "OnTriggerStay", "OnTriggerExit"};
    for (size_t i = 0; i < n; ++i) {
        // Must come before go is used again, because the previous callback may have destroyed it.
        if (!self || !other) return;
        Component* c = targets[i];
        const auto& now = go->components();
        // The saved pointer may dangle by now, so it is only compared with the live components and
        // used once found among them.
        if (!std::any_of(now.begin(), now.end(), [c](const auto& p) { return p.get() == c; })) continue;
        runtime_->world().Guarded(c, kNames[static_cast<int>(kind)], [&] {
            switch (kind) {
                case Report::Enter:
                    c->OnTriggerEnter(other.get());
                    break;
                case Report::Stay:
                    c->OnTriggerStay(other.get());
                    break;
                case Report::Exit:
                    c->OnTriggerExit(other.get());
                    break;
            }
        });
    }
}

}  // namespace engine
