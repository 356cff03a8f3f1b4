#pragma once
// The world of a runtime: owns every game object, runs their lifecycle and the
// per-frame callback lists, keeps the tag index and destroys objects at frame end.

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

class Object;
class GameObject;
class Component;
class Transform;
struct TypeInfo;

class World {
public:
    World();
    ~World();

    // --- objects ---
    // Creates an object in `scene` (null: the active scene). With live=false the
    // object is being built from data: components get no callbacks until Awaken().
    GameObject* CreateObject(std::string name, SceneData* scene, bool live = true,
                             bool rectTransform = false);
    // A template object, outside every scene, never awake.
    GameObject* CreateTemplateObject(std::string name, bool rectTransform = false);
    // Brings an object built with live=false (and its subtree) to life: registers it,
    // then Awake/OnEnable for each component in hierarchy order.
    void Awaken(GameObject* root);
    Component* AddComponent(GameObject* go, const TypeInfo& type);

    void SetActive(GameObject* go, bool value);
    void SetEnabled(Component* c, bool value);
    void SetTag(GameObject* go, std::string tag);
    void SetParent(Transform* child, Transform* parent);

    void Destroy(Object* obj, float delaySeconds);
    void DestroyImmediate(Object* obj);
    void DontDestroyOnLoad(GameObject* go);
    // Destroys every object of a scene now (single scene loads and unloads).
    void DestroyScene(SceneData* scene);
    // Every object of every scene, with their callbacks (the process ending).
    void DestroyAll();

    // --- lookup ---
    GameObject* Find(std::string_view nameOrPath) const;
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    const std::vector<GameObject*>& objects() const { return objects_; }

    // --- scenes ---
    SceneData* CreateScene(std::string name, std::string path, int buildIndex);
    SceneData* activeScene() const { return activeScene_; }
    void SetActiveScene(SceneData* s) { activeScene_ = s; }
    SceneData* dontDestroyScene() const { return dontDestroy_; }
    const std::vector<std::unique_ptr<SceneData>>& scenes() const { return scenes_; }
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
    void Register(GameObject* go);
    void ActivateTree(GameObject* go);
    void RunList(int list, const char* name, void (Component::*fn)());
    void DeactivateTree(GameObject* go);
    void EnableComponent(Component* c);
    void DisableComponent(Component* c);
    void AwakeComponent(Component* c);
    void AddToLists(Component* c);
    void RemoveFromLists(Component* c);
    void DestroyObjectNow(GameObject* go);
    void CollectDying(GameObject* go, std::vector<GameObject*>& out);
    void DestroyComponentNow(Component* c);
    void RemoveFromRoots(Transform* t);
    void AddToRoots(Transform* t);

    std::vector<GameObject*> objects_;  // live objects, owned
    std::vector<std::unique_ptr<GameObject>> templates_;
    std::unordered_map<std::string, std::vector<GameObject*>> tagIndex_;
    std::vector<Component*> lists_[3];  // Update, LateUpdate, FixedUpdate; null = removed
    bool listDirty_[3] = {false, false, false};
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
    int destroying_ = 0;
};

}  // namespace engine
