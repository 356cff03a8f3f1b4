/*
 * Creates, wakes, runs, looks up and destroys game objects, their components and the scenes that
 * hold them. Register makes an object live by entering it in the object, tag and type tables.
 * Activation marks a whole subtree, then wakes and enables its components, which puts them in the
 * per-phase lists and the start queue that RunStarts and RunList work through. Callbacks may
 * change anything here, so a destroyed object is buried first (slot cleared, memory kept) and
 * freed later by ReleaseDestroyed. Tables are paired with positions stored in the objects, so both
 * must change together.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <functional>

#include "engine/core/GameObject.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {
constexpr int kListUpdate = 0, kListLate = 1, kListFixed = 2;
// Indexed by the list constants above, so the order of the flags must match them. A component's
// listIndex_ uses the same numbering.
constexpr uint32_t kListFlag[3] = {kHasUpdate, kHasLateUpdate, kHasFixedUpdate};

// Parents come before their children, so walking the result backwards visits children first.
// DestroyObjectNow relies on that for templates.
void CollectSubtree(GameObject* go, std::vector<GameObject*>& out) {
    out.push_back(go);
    for (Transform* c : go->transform()->children()) CollectSubtree(c->gameObject(), out);
}
}  // namespace

// Reads the object's slot, so the pointer must still refer to memory that has not been freed. A
// buried object qualifies: it stays allocated and answers false here until ReleaseDestroyed frees
// it.
bool World::Alive(const Object* obj) {
    return obj && obj->slot()->object != nullptr;
}

// Clearing the slot makes Alive() and anything else that goes through the slot see the object as
// gone at once. The memory stays in destroyed_, because callers further up the stack may still
// hold the raw pointer.
void World::Bury(std::unique_ptr<Object> obj) {
    if (!obj) return;
    obj->slot_->object = nullptr;
    destroyed_.push_back(std::move(obj));
}

void World::ReleaseDestroyed() {
    // Destructors may destroy more; that waits for the next round of this loop.
    ++batchDepth_;
    // Each round swaps the list out before freeing it, so a destructor that buries something
    // appends to the fresh destroyed_ and not to the vector being walked.
    while (!destroyed_.empty() || !removedScenes_.empty()) {
        std::vector<std::unique_ptr<Object>> dead;
        dead.swap(destroyed_);
        // In burial order: a component goes before the object it was on.
        for (auto& o : dead) o.reset();
        // Scenes are freed after this round's objects, whose scene_ may still point to them.
        removedScenes_.clear();
    }
    --batchDepth_;
}

// The persistent scene is the first entry of scenes_. RemoveScene refuses to remove it and does
// not pick it as the new active scene.
World::World(Runtime& runtime) : runtime_(runtime) {
    auto dd = std::make_unique<SceneData>();
    dd->handle = -1;
    dd->name = "DontDestroyOnLoad";
    dontDestroy_ = dd.get();
    scenes_.push_back(std::move(dd));
}

World::~World() {
    // The process is ending: objects go without callbacks (the quit sequence ran before).
    ReleaseDestroyed();
    // objects_ holds raw pointers but owns the live objects, which is why they are deleted by hand
    // while templates_ only needs clearing.
    for (GameObject* go : objects_) delete go;
    objects_.clear();
    templates_.clear();
}

// For an Awake of a type Door on an object Gate the text reads "Exception in Door.Awake on 'Gate':
// " followed by what.
void World::LogException(Component* c, const char* callback, const char* what) {
    runtime_.log().Exception(std::string("Exception in ") + std::string(c->GetType().name) + "." + callback +
                             " on '" + c->gameObject()->name + "': " + what);
}

// --- creation ---

static Transform* NewTransform(bool rect) {
    if (rect) {
        // Found by its registered name, so this file needs no header of that type. It must be
        // registered before the first rectangle object is made, or the call throws.
        const TypeInfo* t = TypeRegistry::Find("RectTransform");
        if (!t || !t->create) throw std::logic_error("RectTransform is not available in this build");
        return static_cast<Transform*>(t->create());
    }
    return new Transform();
}

// With live false the object gets a transform and a place among its scene's roots but is not
// registered; it then waits for Awaken. With live true it is registered and usable on return.
GameObject* World::CreateObject(std::string name, SceneData* scene, bool live, bool rectTransform) {
    auto* go = new GameObject();
    go->name = std::move(name);
    go->scene_ = scene ? scene : activeScene_;
    if (!go->scene_) {
        // No scene loaded yet: objects made before the first load live in an untitled scene.
        activeScene_ = CreateScene("", "", -1);
        go->scene_ = activeScene_;
    }
    Transform* t = NewTransform(rectTransform);
    t->gameObject_ = go;
    go->transform_ = t;
    go->components_.emplace_back(t);
    AddToRoots(t);
    if (live) {
        Register(go);
        // A new object has no parent yet, so its own flag alone decides whether it is active in
        // the hierarchy.
        go->activeInHierarchy_ = go->activeSelf_;
        // These flags tell AwakeComponent and EnableComponent that the transform has been dealt
        // with, so a later Wake over this object makes no calls on it.
        t->awoken_ = true;
        t->enableCalled_ = go->activeInHierarchy_;
    }
    return go;
}

// A template is owned by templates_ and is put in neither a scene's roots nor the object, tag or
// type tables, so lookups and frame phases do not reach it.
GameObject* World::CreateTemplateObject(std::string name, bool rectTransform) {
    auto owned = std::unique_ptr<GameObject>(new GameObject());
    GameObject* go = owned.get();
    go->name = std::move(name);
    go->isTemplate_ = true;
    Transform* t = NewTransform(rectTransform);
    t->gameObject_ = go;
    go->transform_ = t;
    go->components_.emplace_back(t);
    templates_.push_back(std::move(owned));
    return go;
}

// Stores the object's position in objects_ and in its tag's list, which lets removal swap with the
// last entry and avoid a search. It has no check for repeats: a caller must not pass an object
// that is already live.
void World::Register(GameObject* go) {
    go->live_ = true;
    go->worldIndex_ = static_cast<int>(objects_.size());
    objects_.push_back(go);
    auto& list = tagIndex_[go->tag_];
    go->tagIndex_ = static_cast<int>(list.size());
    list.push_back(go);
    for (auto& c : go->components_) Index(c.get());
}

void World::Index(Component* c) {
    // A typeIndex_ of zero or more means the component is already listed, so a repeated call does
    // nothing.
    if (c->typeIndex_ >= 0) return;
    const TypeInfo* type = &c->GetType();
    TypeMembers*& list = typeLists_[type];
    // Lists are held by unique_ptr, so the raw pointers in typeLists_ and kindOf_ stay valid when
    // byType_ grows. A list that becomes empty is kept for the next component of its type.
    if (!list) list = byType_.emplace_back(std::make_unique<TypeMembers>(TypeMembers{type, {}})).get();
    c->typeIndex_ = static_cast<int>(list->members.size());
    list->members.push_back(c);
}

void World::Unindex(Component* c) {
    if (c->typeIndex_ < 0) return;
    std::vector<Component*>& members = typeLists_.at(&c->GetType())->members;
    // Removal by swapping: taking A out of [A, B, C] gives [C, B] and sets C's index to 0. If c is
    // itself the last entry it is written over itself, so its index must be set to -1 after that.
    Component* last = members.back();
    members[static_cast<size_t>(c->typeIndex_)] = last;
    last->typeIndex_ = c->typeIndex_;
    members.pop_back();
    c->typeIndex_ = -1;
}

// Gives candidates, not an exact answer: when matches are plentiful, out is the whole object list,
// so a caller has to check each object for the component itself. Either way the order is that of
// objects_.
void World::ObjectsWithComponent(const TypeInfo& type, std::vector<GameObject*>& out) const {
    out.clear();
    // kindOf_ remembers which type lists derive from a queried type. A first component of a new
    // type may belong in any of those answers, so a change in the number of lists discards them
    // all.
    if (kindOfTypes_ != byType_.size()) {
        kindOf_.clear();
        kindOfTypes_ = byType_.size();
    }
    auto [it, added] = kindOf_.try_emplace(&type);
    if (added)
        for (const auto& list : byType_)
            if (list->type->IsA(type)) it->second.push_back(list.get());
    size_t count = 0;
    // Counts components, not objects, so an object with two matches counts twice.
    for (const TypeMembers* list : it->second) count += list->members.size();
    if (count == 0) return;
    // Sorting that many would cost more than walking every object.
    if (count >= objects_.size() / 4) {
        // With 100 objects, 25 matching components lead here, while 24 are collected and sorted
        // below.
        out = objects_;
        return;
    }
    for (const TypeMembers* list : it->second)
        for (Component* c : list->members) out.push_back(c->gameObject_);
    std::sort(out.begin(), out.end(),
              [](const GameObject* a, const GameObject* b) { return a->worldIndex_ < b->worldIndex_; });
    // An object with several matching components was added once for each; after the sort those
    // copies are adjacent, as unique requires.
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

void World::Awaken(GameObject* root) {
    Awaken(std::vector<GameObject*>{root});
}

// Works in three passes over all roots: register the subtrees, mark the active objects, then run
// callbacks. Merging them would let an early Awake miss objects of the same scene that come later.
void World::Awaken(const std::vector<GameObject*>& roots) {
    Batch batch(*this);
    std::vector<GameObject*> subtree;
    for (GameObject* root : roots)
        if (Alive(root) && !root->dying_) CollectSubtree(root, subtree);
    for (GameObject* go : subtree)
        if (!go->live_) {
            Register(go);
            go->transform_->awoken_ = true;
        }
    // Everything is found before the first Awake: a scene's objects look each other up there.
    std::vector<GameObject*> order;
    for (GameObject* root : roots) {
        if (!Alive(root) || root->dying_) continue;
        // A root below an inactive parent is registered but gets no callbacks now; activating the
        // parent later reaches it through MarkActive.
        Transform* p = root->transform_->parent();
        if (!p || p->gameObject()->activeInHierarchy_) MarkActive(root, order);
    }
    Wake(order);
}

// Throws for a destroyed object or a type without a factory. Returns null when the new component
// was destroyed by its own Awake or OnEnable, so callers must check the result.
Component* World::AddComponent(GameObject* go, const TypeInfo& type) {
    Batch batch(*this);
    if (!Alive(go)) throw std::invalid_argument("AddComponent: the game object has been destroyed");
    if (type.isTransform) {
        // Swapping the transform for a derived kind (a UI rectangle): keep pose and place.
        Transform* old = go->transform_;
        // An existing transform that already is the requested kind, or a more derived one, is
        // returned unchanged, as is that of a dying object.
        if (old->GetType().IsA(type) || go->dying_) return old;
        auto* t = static_cast<Transform*>(type.create());
        t->gameObject_ = go;
        t->localPosition_ = old->localPosition_;
        t->localRotation_ = old->localRotation_;
        t->localScale_ = old->localScale_;
        t->parent_ = old->parent_;
        // The children are moved over whole, which keeps their order, but each still names the old
        // transform as its parent until the next line.
        t->children_ = std::move(old->children_);
        for (Transform* c : t->children_) c->parent_ = t;
        // Replaces the entry where it stands, so the object keeps its place among its siblings or
        // the scene's roots.
        auto swapIn = [&](std::vector<Transform*>& v) { std::replace(v.begin(), v.end(), old, t); };
        if (t->parent_)
            swapIn(t->parent_->children_);
        else if (go->scene_)
            swapIn(go->scene_->roots);
        // Copied so that the replacement does not get a second Awake or OnEnable.
        t->awoken_ = old->awoken_;
        t->enableCalled_ = old->enableCalled_;
        go->transform_ = t;
        // Whoever watched the old transform watches this one, and hears of it below.
        std::vector<Transform*>* watchList = old->watchList_;
        int watchTag = old->watchTag_;
        old->Watch(nullptr, -1);
        t->hasChanged = false;
        t->Watch(watchList, watchTag);
        // A walk may still hold the old transform: it goes with the other destroyed objects.
        Unindex(old);
        Bury(std::move(go->components_[0]));
        // The transform is entry 0 of components_, since both creation functions add it first. The
        // slot was emptied by the move above and is filled again here.
        go->components_[0].reset(t);
        if (go->live_) Index(t);
        t->Invalidate();
        return t;
    }
    if (!type.create)
        throw std::invalid_argument("AddComponent: '" + type.name +
                                    "' cannot be created (abstract or not a component)");
    Component* c = type.create();
    c->gameObject_ = go;
    // Added while its object is being destroyed: it goes with it, without callbacks.
    c->destroyRequested_ = go->dying_;
    go->components_.emplace_back(c);
    if (go->live_) Index(c);
    if (go->live_ && go->activeInHierarchy_ && !go->dying_) {
        AwakeComponent(c);
        // Awake may have destroyed the component, disabled it or deactivated its object, so each
        // condition is read again. Alive comes first, as the others mean nothing for a buried
        // component.
        if (Alive(c) && c->enabled_ && go->activeInHierarchy_ && !c->destroyRequested()) EnableComponent(c);
    }
    return Alive(c) ? c : nullptr;
}

// --- lifecycle ---

void World::AwakeComponent(Component* c) {
    // The flag is set before the callback, so an Awake that leads back here, for example by
    // toggling its object, does not run twice.
    if (c->awoken_) return;
    c->awoken_ = true;
    Guarded(c, "Awake", [c] { c->Awake(); });
}

void World::EnableComponent(Component* c) {
    if (c->enableCalled_) return;
    c->enableCalled_ = true;
    // Listing comes before OnEnable, so if that callback disables the component, DisableComponent
    // finds the entries and takes them out.
    AddToLists(c);
    // startQueued_ keeps the queue free of repeats: enabling, disabling and enabling again before
    // the next RunStarts leaves one entry.
    if (!c->started_ && !c->startQueued_) {
        c->startQueued_ = true;
        pendingStart_.emplace_back(c);
    }
    Guarded(c, "OnEnable", [c] { c->OnEnable(); });
}

void World::DisableComponent(Component* c) {
    // Does nothing unless OnEnable's turn has come, which keeps the two callbacks paired. An entry
    // in the start queue is left there; RunStarts drops it if the component is still disabled.
    if (!c->enableCalled_) return;
    c->enableCalled_ = false;
    RemoveFromLists(c);
    Guarded(c, "OnDisable", [c] { c->OnDisable(); });
}

void World::AddToLists(Component* c) {
    uint32_t flags = c->GetType().callbacks;
    for (int l = 0; l < 3; ++l) {
        // Flags of kHasUpdate | kHasFixedUpdate (1 | 4 = 5) put the component in lists 0 and 2. An
        // index of zero or more means it is already in that list.
        if (!(flags & kListFlag[l]) || c->listIndex_[l] >= 0) continue;
        c->listIndex_[l] = static_cast<int>(lists_[l].size());
        // The entry carries its own copy of started_, so RunList can skip a waiting component
        // without touching its memory.
        lists_[l].push_back({c, c->started_});
    }
}

// Updates the component and the copies in its list entries together. Setting started_ alone would
// leave RunList skipping it.
void World::MarkStarted(Component* c) {
    c->started_ = true;
    for (int l = 0; l < 3; ++l)
        if (int i = c->listIndex_[l]; i >= 0) lists_[l][static_cast<size_t>(i)].started = true;
}

void World::RemoveFromLists(Component* c) {
    for (int l = 0; l < 3; ++l) {
        int i = c->listIndex_[l];
        if (i < 0) continue;
        // The entry is blanked, not erased: RunList may be walking this list by index, and other
        // components' stored positions must stay right. RunList closes the gaps after its pass.
        lists_[l][static_cast<size_t>(i)].component = nullptr;
        c->listIndex_[l] = -1;
        listDirty_[l] = true;
    }
}

void World::ActivateTree(GameObject* go) {
    Batch batch(*this);
    std::vector<GameObject*> order;
    MarkActive(go, order);
    Wake(order);
}

// The whole subtree is active in the hierarchy before the first callback runs.
void World::MarkActive(GameObject* go, std::vector<GameObject*>& order) {
    // Stops at an object whose own flag is off, leaving everything below it inactive, and at one
    // that is already active. Dying objects are refused, so a destroy callback cannot bring its
    // subtree back.
    if (!go->live_ || !go->activeSelf_ || go->activeInHierarchy_ || go->dying_) return;
    go->activeInHierarchy_ = true;
    order.push_back(go);
    for (Transform* child : go->transform_->children_) MarkActive(child->gameObject(), order);
}

// Awake/OnEnable in hierarchy order. A callback may destroy, deactivate, reparent or add
// anything; an object it took out of the active hierarchy gets nothing more from this walk.
void World::Wake(const std::vector<GameObject*>& order) {
    auto stillActive = [](GameObject* go) { return Alive(go) && !go->dying_ && go->activeInHierarchy_; };
    for (GameObject* go : order) {
        for (size_t i = 0; i < go->components_.size() && stillActive(go);) {
            // Fetched by index each time, because a callback that adds a component may move the
            // vector's storage.
            Component* c = go->components_[i].get();
            if (!c->destroyRequested()) {
                AwakeComponent(c);
                if (!stillActive(go)) break;
                if (Alive(c) && c->enabled_) EnableComponent(c);
            }
            // The callbacks removed components before this one: start over (the calls
            // above happen once per component, so a second pass only skips).
            if (i < go->components_.size() && go->components_[i].get() == c)
                ++i;
            else
                i = 0;
        }
    }
}

void World::DeactivateTree(GameObject* go) {
    Batch batch(*this);
    std::vector<GameObject*> order;
    MarkInactive(go, order);
    RoutineScheduler& routines = runtime_.routines();
    // If a callback reactivates an object during this walk, its components not yet reached were
    // still enabled; they stay so and get neither OnDisable nor OnEnable.
    for (GameObject* g : order) {
        // Skipped once destroyed, or made active again by a callback.
        for (size_t i = 0; i < g->components_.size() && Alive(g) && !g->activeInHierarchy_;) {
            Component* c = g->components_[i].get();
            DisableComponent(c);
            // Routines are stopped on disabled components too, since their object is no longer
            // active.
            routines.StopAll(c);
            if (i < g->components_.size() && g->components_[i].get() == c)
                ++i;
            else
                i = 0;
        }
    }
}

void World::MarkInactive(GameObject* go, std::vector<GameObject*>& order) {
    // An inactive object has no active descendants, so the walk can stop here. activeSelf_ is left
    // alone, which is how reactivating the top later restores the same children.
    if (!go->activeInHierarchy_) return;
    go->activeInHierarchy_ = false;
    order.push_back(go);
    for (Transform* child : go->transform_->children_) MarkInactive(child->gameObject(), order);
}

void World::SetActive(GameObject* go, bool value) {
    Batch batch(*this);
    if (!Alive(go) || go->activeSelf_ == value) return;
    // Under an inactive parent, switching on changes just this flag: the object stays inactive in
    // the hierarchy until the parent's activation reaches it.
    go->activeSelf_ = value;
    Transform* p = go->transform_->parent();
    bool parentActive = !p || p->gameObject()->activeInHierarchy_;
    if (value && parentActive)
        ActivateTree(go);
    else if (!value)
        DeactivateTree(go);
}

void World::SetEnabled(Component* c, bool value) {
    Batch batch(*this);
    if (!Alive(c) || c->enabled_ == value) return;
    c->enabled_ = value;
    // The wish is recorded and applied when Wake reads enabled_. A component that disables itself
    // in Awake passes this test, but DisableComponent then returns early and the caller of Awake
    // skips OnEnable.
    if (!c->gameObject_->activeInHierarchy_ || !c->awoken_) return;
    if (value)
        EnableComponent(c);
    else
        DisableComponent(c);
}

void World::SetTag(GameObject* go, std::string tag) {
    if (go->tag_ == tag) return;
    // The object must already be in the index under its current tag, where Register puts it. The
    // last entry fills its place, so the order within a tag is not the order of creation.
    auto& old = tagIndex_[go->tag_];
    GameObject* last = old.back();
    old[go->tagIndex_] = last;
    last->tagIndex_ = go->tagIndex_;
    old.pop_back();
    go->tag_ = std::move(tag);
    auto& list = tagIndex_[go->tag_];
    go->tagIndex_ = static_cast<int>(list.size());
    list.push_back(go);
}

// --- hierarchy ---

void World::RemoveFromRoots(Transform* t) {
    // Looks in the scene that scene_ names at this moment, so it must run before scene_ is
    // changed.
    if (SceneData* s = t->gameObject()->scene_) std::erase(s->roots, t);
}

void World::AddToRoots(Transform* t) {
    if (SceneData* s = t->gameObject()->scene_) s->roots.push_back(t);
}

// Returns false, with nothing changed, if either object is destroyed or dying. Links and scene are
// brought up to date before any callback runs, so callbacks see the new hierarchy.
bool World::SetParent(Transform* child, Transform* parent) {
    Batch batch(*this);
    GameObject* go = child->gameObject();
    if (!Alive(child) || (parent && !Alive(parent))) {
        runtime_.log().Error("Cannot set the parent of a destroyed object.");
        return false;
    }
    // The subtree being destroyed is fixed when its destruction starts.
    if (go->dying_ || (parent && parent->gameObject()->dying_)) {
        runtime_.log().Error("Cannot set the parent of the GameObject \"" + go->name + "\" while " +
                             (go->dying_ ? std::string("it") : "its new parent \"" + parent->name() + "\"") +
                             " is being destroyed.");
        return false;
    }
    // An object is listed either under its parent or among its scene's roots, so it leaves the one
    // before joining the other.
    if (child->parent_)
        std::erase(child->parent_->children_, child);
    else
        RemoveFromRoots(child);
    child->parent_ = parent;
    if (parent) {
        parent->children_.push_back(child);
        // A child belongs to its parent's scene.
        SceneData* s = parent->gameObject()->scene_;
        if (go->scene_ != s) {
            std::vector<GameObject*> sub;
            CollectSubtree(go, sub);
            for (GameObject* g : sub) g->scene_ = s;
        }
    } else {
        // scene_ is not touched here: an object taken from its parent becomes a root of the scene
        // they shared.
        AddToRoots(child);
    }
    // Templates and objects that Awaken has not yet registered change place without callbacks.
    if (!go->live_) return true;
    // Moving an active object under an inactive parent deactivates its subtree; moving it out
    // again activates it, provided its own flag is on.
    bool parentActive = !parent || parent->gameObject()->activeInHierarchy_;
    if (parentActive && go->activeSelf_ && !go->activeInHierarchy_)
        ActivateTree(go);
    else if (!parentActive && go->activeInHierarchy_)
        DeactivateTree(go);
    return true;
}

void World::DontDestroyOnLoad(GameObject* go) {
    if (!Alive(go)) return;
    // For a child this moves the whole hierarchy up to its root, after the warning, because a
    // subtree shares one scene.
    Transform* root = go->transform_->root();
    if (root != go->transform_)
        runtime_.log().Warning(
            "DontDestroyOnLoad only works for root GameObjects or components on root GameObjects.");
    GameObject* r = root->gameObject();
    if (r->scene_ == dontDestroy_ || r->isTemplate_) return;
    // Leaves the old roots while scene_ still names the old scene, and joins the new ones after it
    // has changed; both helpers read scene_.
    RemoveFromRoots(root);
    std::vector<GameObject*> sub;
    CollectSubtree(r, sub);
    for (GameObject* g : sub) g->scene_ = dontDestroy_;
    AddToRoots(root);
}

// --- destruction ---

void World::Destroy(Object* obj, float delaySeconds) {
    if (!Alive(obj) || obj->destroyRequested_) return;
    if (auto* t = dynamic_cast<Transform*>(obj)) {
        runtime_.log().Error("Destroying the transform component of '" + t->name() +
                             "' is not permitted; destroy the game object instead.");
        return;
    }
    // Marked at once when there is no delay, so lookups by name and tag pass over it before the
    // flush. With a delay it stays findable and can be queued again; the earliest entry then wins.
    if (delaySeconds <= 0) obj->destroyRequested_ = true;
    double at = runtime_.time().time + std::max(0.f, delaySeconds);
    // A delay of 2.5 at time 10 is due at 12.5; -1 makes an undelayed entry due in any flush from
    // time 0 on. The slot is stored, not the object, so the entry can outlast it.
    pendingDestroy_.push_back({obj->slot(), delaySeconds > 0 ? at : -1.0});
}

void World::DestroyImmediate(Object* obj) {
    Batch batch(*this);
    if (!Alive(obj)) return;
    if (auto* go = dynamic_cast<GameObject*>(obj)) {
        DestroyObjectNow(go);
    } else if (auto* c = dynamic_cast<Component*>(obj)) {
        if (dynamic_cast<Transform*>(c)) {
            runtime_.log().Error("Destroying the transform component of '" + c->name() +
                                 "' is not permitted; destroy the game object instead.");
            return;
        }
        DestroyComponentNow(c);
    }
}

void World::FlushDestroyed(double now) {
    Batch batch(*this);
    // Destroy callbacks may destroy more; those go in this same flush.
    for (int guard = 0; guard < 64 && !pendingDestroy_.empty(); ++guard) {
        std::vector<PendingDestroy> batch;
        std::vector<PendingDestroy> later;
        // Splits off what is due and puts the rest back before any callback runs, so new requests
        // join pendingDestroy_ and are looked at in the next round. After 64 rounds the remainder
        // waits for the next flush.
        for (auto& p : pendingDestroy_) (p.at <= now ? batch : later).push_back(std::move(p));
        pendingDestroy_ = std::move(later);
        if (batch.empty()) break;
        // An earlier entry may have destroyed this object already, for instance along with its
        // parent; its slot is then empty and it is skipped.
        for (auto& p : batch)
            if (Object* o = p.slot->object) DestroyImmediate(o);
    }
}

// The subtree to destroy. A descendant already being destroyed (its destruction is
// further up the call stack) stays with that destruction: it is only cut loose here.
void World::CollectDying(GameObject* go, std::vector<GameObject*>& out) {
    out.push_back(go);
    // Walks a copy, since the loop removes dying children from the original.
    std::vector<Transform*> children = go->transform_->children_;
    for (Transform* c : children) {
        if (c->gameObject()->dying_) {
            std::erase(go->transform_->children_, c);
            c->parent_ = nullptr;
            continue;
        }
        CollectDying(c->gameObject(), out);
    }
}

bool World::ComponentDying(const Component* c) const {
    // Lists the components whose own destruction is on the call stack, so it stays short enough
    // for a plain search.
    return std::find(dyingComponents_.begin(), dyingComponents_.end(), c) != dyingComponents_.end();
}

void World::DestroyComponentNow(Component* c) {
    Batch batch(*this);
    GameObject* go = c->gameObject_;
    // Inside its own destruction, or its object's: that destruction takes care of it.
    if (go->dying_ || ComponentDying(c)) return;
    c->destroyRequested_ = true;
    if (go->live_) {
        // Marks the component for the length of its callbacks: destroying it again returns early,
        // and destroying its object meanwhile does not send a second OnDestroy.
        dyingComponents_.push_back(c);
        DisableComponent(c);
        runtime_.routines().StopAll(c);
        if (c->awoken_) Guarded(c, "OnDestroy", [c] { c->OnDestroy(); });
        std::erase(dyingComponents_, c);
        // Its object may have been destroyed by the callbacks, and the component with it.
        if (!Alive(c)) return;
        // OnDestroy may have toggled the component and so put it back in the per-phase lists,
        // hence the second removal.
        RemoveFromLists(c);
    }
    auto& comps = go->components_;
    // Searched for only now, because the callbacks may have shifted its position.
    auto it = std::find_if(comps.begin(), comps.end(), [c](auto& p) { return p.get() == c; });
    if (it == comps.end()) return;
    std::unique_ptr<Component> owned = std::move(*it);
    comps.erase(it);
    Unindex(c);
    Bury(std::move(owned));
}

void World::DestroyObjectNow(GameObject* go) {
    Batch batch(*this);
    if (go->isTemplate_) {
        // Templates belong to the resource cache; destroying one just drops it.
        std::vector<GameObject*> sub;
        CollectSubtree(go, sub);
        if (go->transform_->parent_) std::erase(go->transform_->parent_->children_, go->transform_);
        go->transform_->parent_ = nullptr;
        // Children go before parents, and no callbacks are run.
        for (auto it = sub.rbegin(); it != sub.rend(); ++it) {
            auto owned = std::find_if(templates_.begin(), templates_.end(),
                                      [g = *it](auto& p) { return p.get() == g; });
            if (owned == templates_.end()) continue;
            Bury(std::move(*owned));
            templates_.erase(owned);
        }
        return;
    }
    if (go->dying_) return;  // destroyed again from one of its own destroy callbacks
    std::vector<GameObject*> sub;
    CollectDying(go, sub);
    // The whole subtree is marked before the first callback. From here SetParent refuses these
    // objects, MarkActive does not wake them and added components get no callbacks.
    for (GameObject* g : sub) {
        g->dying_ = true;
        g->destroyRequested_ = true;
        for (auto& c : g->components_) c->destroyRequested_ = true;
    }
    if (go->live_) {
        // OnDisable for the whole subtree, as if deactivated, then OnDestroy.
        if (go->activeInHierarchy_) DeactivateTree(go);
        RoutineScheduler& routines = runtime_.routines();
        // Components cannot leave a dying object; callbacks may add some (those get none).
        for (GameObject* g : sub)
            for (size_t i = 0; i < g->components_.size(); ++i) {
                Component* c = g->components_[i].get();
                routines.StopAll(c);
                // A component that never had Awake gets no OnDestroy, and one already inside its
                // own destruction has had its call.
                if (c->awoken_ && !ComponentDying(c)) Guarded(c, "OnDestroy", [c] { c->OnDestroy(); });
            }
    }
    Transform* t = go->transform_;
    // Only the top of the subtree is unlinked from outside; links inside it stay, as all of it
    // goes together.
    if (t->parent_)
        std::erase(t->parent_->children_, t);
    else
        RemoveFromRoots(t);
    t->parent_ = nullptr;
    for (GameObject* g : sub) {
        for (auto& c : g->components_) {
            RemoveFromLists(c.get());
            Unindex(c.get());
        }
        if (g->worldIndex_ >= 0) {
            // Filling the gap with the last object: removing B from [A, B, C, D] gives [A, D, C]
            // with D at index 1. The order of objects_, and so which of several equal names Find
            // returns, can change.
            GameObject* last = objects_.back();
            objects_[g->worldIndex_] = last;
            last->worldIndex_ = g->worldIndex_;
            objects_.pop_back();
            auto& tl = tagIndex_[g->tag_];
            GameObject* tlast = tl.back();
            tl[g->tagIndex_] = tlast;
            tlast->tagIndex_ = g->tagIndex_;
            tl.pop_back();
        }
        g->worldIndex_ = -2;
    }
    // Burial order is the order of freeing: descendants before ancestors and, within an object,
    // the last added component first, so its transform goes last.
    for (auto it = sub.rbegin(); it != sub.rend(); ++it) {
        GameObject* g = *it;
        // Components first (reverse order of adding), so a component's destructor still sees its object.
        while (!g->components_.empty()) {
            Bury(std::move(g->components_.back()));
            g->components_.pop_back();
        }
        // The raw pointer from objects_ becomes an owned one here, which must happen once per
        // object.
        Bury(std::unique_ptr<Object>(g));
    }
}

void World::DestroyScene(SceneData* scene) {
    Batch batch(*this);
    // The roots are taken out of the scene's list as a whole, so that each destruction
    // does not search the list (a scene of many roots goes in linear time). Roots the
    // callbacks add meanwhile go in the next round.
    for (;;) {
        std::vector<Transform*> roots;
        roots.swap(scene->roots);
        for (Transform* r : roots) {
            // Entries may be dead by now. They can still be read because the batch held by this
            // function keeps buried memory, and so the slot, in place.
            GameObject* g = r->gameObject();
            // Destroyed, reparented or moved to another scene by an earlier callback.
            if (!Alive(g) || g->dying_ || r->parent_ || g->scene_ != scene) continue;
            DestroyObjectNow(g);
        }
        // Dying roots do not count: their destruction is further up the call stack and cannot
        // finish until this returns, so waiting for them would loop forever.
        if (std::none_of(scene->roots.begin(), scene->roots.end(),
                         [](Transform* r) { return !r->gameObject()->dying_; }))
            break;
    }
}

void World::DestroyAll() {
    Batch batch(*this);
    // Callbacks may create objects (and so scenes) meanwhile: by index, and again.
    for (int round = 0; round < 4 && !objects_.empty(); ++round)
        for (size_t i = 0; i < scenes_.size(); ++i) DestroyScene(scenes_[i].get());
    // Objects still left (created by the last round's callbacks) go without callbacks.
    std::vector<GameObject*> left;
    // Emptied in one go, so the objects left over after four rounds need no removal one by one.
    left.swap(objects_);
    for (auto& l : lists_) l.clear();
    // The type lists outlive these objects, so each component must leave its list before it is
    // buried.
    for (GameObject* go : left)
        for (auto& c : go->components_) Unindex(c.get());
    tagIndex_.clear();
    for (auto& s : scenes_) s->roots.clear();
    for (GameObject* go : left) {
        while (!go->components_.empty()) {
            Bury(std::move(go->components_.back()));
            go->components_.pop_back();
        }
        Bury(std::unique_ptr<Object>(go));
    }
}

// --- scenes ---

SceneData* World::CreateScene(std::string name, std::string path, int buildIndex) {
    // The scene is appended but not made active; that is up to the caller. The returned pointer
    // stays valid as scenes_ grows, since each scene has its own allocation.
    auto s = std::make_unique<SceneData>();
    s->handle = nextSceneHandle_++;
    s->name = std::move(name);
    s->path = std::move(path);
    s->buildIndex = buildIndex;
    SceneData* p = s.get();
    scenes_.push_back(std::move(s));
    return p;
}

void World::RemoveScene(SceneData* s) {
    Batch batch(*this);
    if (s == dontDestroy_) return;
    // The successor is chosen before destruction starts, so objects made by callbacks without a
    // named scene do not land in the one being removed. It is null if no other scene is left, and
    // CreateObject then makes one.
    if (activeScene_ == s) {
        activeScene_ = nullptr;
        for (auto& other : scenes_)
            if (other.get() != s && other.get() != dontDestroy_) {
                activeScene_ = other.get();
                break;
            }
    }
    DestroyScene(s);
    // Searched for after the callbacks, which may have changed scenes_ or removed this scene
    // themselves.
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [s](auto& p) { return p.get() == s; });
    if (it == scenes_.end()) return;
    // An object whose destruction is further up the stack may still read its scene.
    removedScenes_.push_back(std::move(*it));
    scenes_.erase(it);
}

// --- lookup ---

GameObject* World::Find(std::string_view nameOrPath) const {
    // "/A/B/C" starts at a root named A and looks for "B/C" below it; "A/B" may start at any
    // active object named A. If one A has no such path the next is tried. "A/" finds A itself.
    if (nameOrPath.find('/') != std::string_view::npos) {
        bool rooted = nameOrPath.front() == '/';
        if (rooted) nameOrPath.remove_prefix(1);
        size_t slash = nameOrPath.find('/');
        std::string_view head = nameOrPath.substr(0, slash);
        std::string_view rest =
            slash == std::string_view::npos ? std::string_view{} : nameOrPath.substr(slash + 1);
        for (GameObject* go : objects_) {
            if (!go->activeInHierarchy_ || go->destroyRequested_ || go->name != head) continue;
            if (rooted && go->transform_->parent_) continue;
            Transform* t = rest.empty() ? go->transform_ : go->transform_->Find(rest);
            if (t && t->gameObject()->activeInHierarchy_) return t->gameObject();
        }
        return nullptr;
    }
    for (GameObject* go : objects_)
        if (go->activeInHierarchy_ && !go->destroyRequested_ && go->name == nameOrPath) return go;
    return nullptr;
}

GameObject* World::FindWithTag(std::string_view tag) const {
    // Uses find and not operator[], so asking for an unknown tag adds no empty list.
    auto it = tagIndex_.find(std::string(tag));
    if (it == tagIndex_.end()) return nullptr;
    for (GameObject* go : it->second)
        if (go->activeInHierarchy_ && !go->destroyRequested_) return go;
    return nullptr;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    auto it = tagIndex_.find(std::string(tag));
    if (it == tagIndex_.end()) return out;
    out.reserve(it->second.size());
    for (GameObject* go : it->second)
        if (go->activeInHierarchy_ && !go->destroyRequested_) out.push_back(go);
    return out;
}

// --- frame phases ---

void World::RunStarts() {
    Batch keep(*this);
    // Components that become enabled during these Starts get theirs next frame.
    std::vector<Ref<Component>> batch;
    batch.swap(pendingStart_);
    for (auto& r : batch) {
        Component* c = r.get();
        if (!c) continue;
        // Cleared even if the component is now skipped: a disabled one must be able to queue again
        // when it is next enabled.
        c->startQueued_ = false;
        if (c->started_ || !c->enableCalled_ || c->destroyRequested()) continue;
        // Marked before the call, so a component that disables and enables itself within Start is
        // not queued for another.
        MarkStarted(c);
        Guarded(c, "Start", [c] { c->Start(); });
    }
}

template <void (Component::*kCallback)()>
void World::RunList(int l, const char* name) {
    Batch batch(*this);
    std::vector<ListEntry>& list = lists_[l];
    // Components listed during this pass wait for the next frame. The list may grow (and
    // move) under a callback: each entry is read afresh.
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        // The components lie apart in memory, while the list is read in order: the call's
        // one read of a component (its vtable pointer) is fetched some entries ahead.
        constexpr size_t kAhead = 16;
        if (i + kAhead < n) __builtin_prefetch(list[i + kAhead].component);
        // A copy, because a callback that enables components can move the list's storage and leave
        // a reference dangling.
        const ListEntry e = list[i];
        // Blank entries were removed since the last pass; unstarted ones wait until RunStarts has
        // called Start.
        if (!e.component || !e.started) continue;
        Component* c = e.component;
        Guarded(c, name, [c] { (c->*kCallback)(); });
    }
    if (!listDirty_[l]) return;
    // Closes the gaps in place and keeps the order: [A, blank, C] becomes [A, C] and C's index
    // goes from 2 to 1. out never passes the read position, and entries added during the pass are
    // kept too.
    size_t out = 0;
    for (const ListEntry& e : list) {
        if (!e.component) continue;
        e.component->listIndex_[l] = static_cast<int>(out);
        list[out++] = e;
    }
    list.resize(out);
    listDirty_[l] = false;
}

void World::RunUpdate() {
    RunList<&Component::Update>(kListUpdate, "Update");
}
void World::RunLateUpdate() {
    RunList<&Component::LateUpdate>(kListLate, "LateUpdate");
}
void World::RunFixedUpdate() {
    RunList<&Component::FixedUpdate>(kListFixed, "FixedUpdate");
}

void World::BroadcastPause(bool paused) {
    Batch batch(*this);
    std::vector<GameObject*> snapshot = objects_;
    // Receivers are gathered before the first callback. One destroyed meanwhile is skipped through
    // its Ref, but one merely disabled still gets the call.
    std::vector<Ref<Component>> targets;
    for (GameObject* go : snapshot)
        if (go->activeInHierarchy_)
            for (auto& c : go->components_)
                if (c->enableCalled_) targets.emplace_back(c.get());
    for (auto& r : targets)
        if (Component* c = r.get())
            Guarded(c, "OnApplicationPause", [c, paused] { c->OnApplicationPause(paused); });
}

void World::BroadcastQuit() {
    Batch batch(*this);
    // The same gathering as for pause, though without asking whether the object is active:
    // enableCalled_ alone decides.
    std::vector<Ref<Component>> targets;
    for (GameObject* go : objects_)
        for (auto& c : go->components_)
            if (c->enableCalled_) targets.emplace_back(c.get());
    for (auto& r : targets)
        if (Component* c = r.get()) Guarded(c, "OnApplicationQuit", [c] { c->OnApplicationQuit(); });
}

}  // namespace engine
