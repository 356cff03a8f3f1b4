#pragma once
// The world of a runtime: owns every game object, runs their lifecycle and the
// per-frame callback lists, keeps the tag index and destroys objects at frame end.
//
// Any callback may create or destroy anything, at once, while a walk over objects or
// components is on the stack. Destroyed objects are therefore cut out of every list at
// once (weak handles read null), but their memory is kept until the outermost world
// call returns (see Batch): a walk checks liveness, it never reads freed memory.

#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Guard.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"

namespace engine {

class Runtime;

class Object;
class GameObject;
class Component;
class Transform;
struct TypeInfo;

class World {
public:
    // The runtime that owns this world: its log, clocks and routines.
    explicit World(Runtime& runtime);
    ~World();

    // Holds back the freeing of objects destroyed while it lives (nested: the outermost
    // one frees). Every world call that runs callbacks opens one; so does code outside
    // the world that walks objects across callbacks.
    class Batch {
    public:
        explicit Batch(World& world) : world_(world) { ++world_.batchDepth_; }
        ~Batch() {
            if (--world_.batchDepth_ == 0) world_.ReleaseDestroyed();
        }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        World& world_;
    };
    // False once the object has been destroyed (only valid while a Batch keeps its memory).
    static bool Alive(const Object* obj);

    // --- objects ---
    // Creates an object in `scene` (null: the active scene). With live=false the
    // object is being built from data: components get no callbacks until Awaken().
    GameObject* CreateObject(std::string name, SceneData* scene, bool live = true,
                             bool rectTransform = false);
    // A template object, outside every scene, never awake.
    GameObject* CreateTemplateObject(std::string name, bool rectTransform = false);
    // Brings objects built with live=false (and their subtrees) to life as one: every
    // object is registered and active first (found by name and tag), then Awake/OnEnable
    // go to each component in hierarchy order, root after root.
    void Awaken(GameObject* root);
    void Awaken(const std::vector<GameObject*>& roots);
    // Null when the new component's Awake destroyed it (or its object).
    Component* AddComponent(GameObject* go, const TypeInfo& type);

    void SetActive(GameObject* go, bool value);
    void SetEnabled(Component* c, bool value);
    void SetTag(GameObject* go, std::string tag);
    // False (with an error logged) when the child or the new parent is being destroyed.
    bool SetParent(Transform* child, Transform* parent);

    void Destroy(Object* obj, float delaySeconds);
    void DestroyImmediate(Object* obj);
    void DontDestroyOnLoad(GameObject* go);
    // Destroys every object of a scene now (single scene loads and unloads), including
    // roots its destroy callbacks add to it.
    void DestroyScene(SceneData* scene);
    // Every object of every scene, with their callbacks (the process ending).
    void DestroyAll();

    // --- lookup ---
    GameObject* Find(std::string_view nameOrPath) const;
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    const std::vector<GameObject*>& objects() const { return objects_; }
    // The objects of objects() that hold a component of `type` or of a type derived from
    // it, in the order of objects(): what a search by component type walks instead of
    // looking into every component of every object. When most objects may hold one,
    // all of objects().
    void ObjectsWithComponent(const TypeInfo& type, std::vector<GameObject*>& out) const;

    // --- scenes ---
    SceneData* CreateScene(std::string name, std::string path, int buildIndex);
    SceneData* activeScene() const { return activeScene_; }
    void SetActiveScene(SceneData* s) { activeScene_ = s; }
    SceneData* dontDestroyScene() const { return dontDestroy_; }
    const std::vector<std::unique_ptr<SceneData>>& scenes() const { return scenes_; }
    // Destroys the scene's objects and drops it. When it is the active scene, another
    // loaded scene becomes active first, so that objects made by its destroy callbacks
    // do not land in it.
    void RemoveScene(SceneData* s);

    // --- frame phases ---
    void RunStarts();
    void RunFixedUpdate();
    void RunUpdate();
    void RunLateUpdate();
    void FlushDestroyed(double now);
    void BroadcastPause(bool paused);
    void BroadcastQuit();

    // Calls fn on a component, logging (not propagating) what it throws.
    template <class F>
    void Guarded(Component* c, const char* callback, F&& fn) {
        GuardWith(std::forward<F>(fn),
                  [&](const std::string& what) { LogException(c, callback, what.c_str()); });
    }
    // Logs an exception thrown by a component's callback, naming type, callback and object.
    void LogException(Component* c, const char* callback, const char* what);

private:
    friend class GameObject;
    Runtime& runtime_;
    void Register(GameObject* go);
    void ActivateTree(GameObject* go);
    void MarkActive(GameObject* go, std::vector<GameObject*>& order);
    void Wake(const std::vector<GameObject*>& order);
    template <void (Component::*kCallback)()>
    void RunList(int list, const char* name);
    void MarkStarted(Component* c);
    void DeactivateTree(GameObject* go);
    void MarkInactive(GameObject* go, std::vector<GameObject*>& order);
    void EnableComponent(Component* c);
    void DisableComponent(Component* c);
    void AwakeComponent(Component* c);
    void AddToLists(Component* c);
    void RemoveFromLists(Component* c);
    // Into and out of the lists of live components by type (objects() and their components).
    void Index(Component* c);
    void Unindex(Component* c);
    void DestroyObjectNow(GameObject* go);
    void CollectDying(GameObject* go, std::vector<GameObject*>& out);
    void DestroyComponentNow(Component* c);
    void RemoveFromRoots(Transform* t);
    void AddToRoots(Transform* t);
    bool ComponentDying(const Component* c) const;
    // Cuts the object out of reach (weak handles read null) and keeps its memory until
    // the outermost Batch ends.
    void Bury(std::unique_ptr<Object> obj);
    void ReleaseDestroyed();

    std::vector<GameObject*> objects_;  // live objects, owned
    std::vector<std::unique_ptr<GameObject>> templates_;
    std::unordered_map<std::string, std::vector<GameObject*>> tagIndex_;
    // One entry of a per-frame list. Whether the component has started sits beside the
    // pointer, so that a frame's walk reads the component itself only to call it.
    struct ListEntry {
        Component* component;  // null: removed, compacted after the walk
        bool started;
    };
    std::vector<ListEntry> lists_[3];  // Update, LateUpdate, FixedUpdate
    bool listDirty_[3] = {false, false, false};
    // The components of the objects in objects_, by their exact type; and, for each type
    // looked up, the lists of the types that are it or derive from it (rebuilt when a
    // type gets its first list).
    struct TypeMembers {
        const TypeInfo* type;
        std::vector<Component*> members;
    };
    std::vector<std::unique_ptr<TypeMembers>> byType_;
    std::unordered_map<const TypeInfo*, TypeMembers*> typeLists_;
    mutable std::unordered_map<const TypeInfo*, std::vector<const TypeMembers*>> kindOf_;
    mutable size_t kindOfTypes_ = 0;            // byType_.size() when kindOf_ was filled
    std::vector<Ref<Component>> pendingStart_;  // weak: a component may go before its Start
    struct PendingDestroy {
        std::shared_ptr<struct ObjectSlot> slot;
        double at;
    };
    std::vector<PendingDestroy> pendingDestroy_;
    std::vector<std::unique_ptr<SceneData>> scenes_;
    SceneData* activeScene_ = nullptr;
    SceneData* dontDestroy_ = nullptr;
    int nextSceneHandle_ = 1;
    int batchDepth_ = 0;
    std::vector<std::unique_ptr<Object>> destroyed_;         // freed when the outermost Batch ends
    std::vector<std::unique_ptr<SceneData>> removedScenes_;  // likewise
    std::vector<const Component*> dyingComponents_;          // inside DestroyImmediate(component)
};

}  // namespace engine
