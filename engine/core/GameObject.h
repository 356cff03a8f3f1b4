#pragma once
// A game object: a named, tagged, layered node of a scene with a transform and components.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace engine {

class Transform;
struct SceneData;

class GameObject final : public Object {
public:
    // A new, active object at the root of the active scene, awake at once.
    static GameObject* Create(std::string name = "New Game Object");

    ~GameObject() override;

    std::string name;
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag);  // throws std::invalid_argument for a tag the project does not define
    bool CompareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void SetLayer(int layer);  // 0..31
    // Counts layer changes of all objects, so that a watcher (the physics world) can tell
    // a step without any from one that needs its layers looked at again.
    static uint64_t layerChangeCount();

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool value);

    Transform* transform() const { return transform_; }
    SceneData* scene() const { return scene_; }
    // A template (prefab) object: never awake, not part of any scene.
    bool isTemplate() const { return isTemplate_; }
    // Inside DestroyImmediate (its destroy callbacks are running).
    bool dying() const { return dying_; }

    // Null when the new component's Awake destroyed it (or this object).
    template <class T>
    T* AddComponent() {
        return static_cast<T*>(AddComponent(T::StaticType()));
    }
    Component* AddComponent(const TypeInfo& type);

    template <class T>
    T* GetComponent() const {
        if constexpr (DeclaresOwnType<T>) {
            const TypeInfo& type = T::StaticType();
            for (auto& c : components_)
                if (c->GetType().IsA(type)) return static_cast<T*>(c.get());
        } else {
            for (auto& c : components_)
                if (auto* p = dynamic_cast<T*>(c.get())) return p;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        if constexpr (DeclaresOwnType<T>) {
            const TypeInfo& type = T::StaticType();
            for (auto& c : components_)
                if (c->GetType().IsA(type)) out.push_back(static_cast<T*>(c.get()));
        } else {
            for (auto& c : components_)
                if (auto* p = dynamic_cast<T*>(c.get())) out.push_back(p);
        }
        return out;
    }
    Component* GetComponent(const TypeInfo& type) const;
    Component* GetComponent(std::string_view typeName) const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Calls the bindable method `method` on every component that has it.
    bool SendMessage(std::string_view method, std::string_view text = {});

    // Active objects only, like the engine this emulates.
    static GameObject* Find(std::string_view nameOrPath);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

private:
    friend class World;
    friend class Transform;
    friend class Component;
    GameObject();

    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // set by the world when the object goes live
    bool isTemplate_ = false;
    bool live_ = false;  // registered and awake-able; false while being built from data
    SceneData* scene_ = nullptr;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    int worldIndex_ = -1;
    bool dying_ = false;  // inside its destruction; a second destroy is a no-op
    int tagIndex_ = -1;
};

// Free functions of the engine's object API.
void Destroy(Object* obj, float delaySeconds = 0);
void DestroyImmediate(Object* obj);
void DontDestroyOnLoad(GameObject* obj);
// Copies the template (or live object) with references inside the copy pointing into it.
// Null when the copy's own Awake destroyed it. A copy of more objects than
// RuntimeOptions::maxObjectsPerInstantiation fails (std::length_error).
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr,
                        bool worldPositionStays = false);
template <class T>
T* Instantiate(const T* originalComponent, Transform* parent = nullptr, bool worldPositionStays = false);

template <class T>
T* FindObjectOfType(bool includeInactive = false);
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false);

}  // namespace engine

#include "engine/core/GameObject.inl"
