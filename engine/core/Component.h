#pragma once
// Components: the pieces of behaviour and data attached to a game object, with the
// lifecycle callbacks the world calls.

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeBuilder.h"
#include "engine/core/TypeInfo.h"

namespace engine {

class GameObject;
class Transform;
class Collider;

class Component : public Object {
public:
    using Super = void;
    static constexpr std::string_view kTypeName = "Component";
    virtual const TypeInfo& GetType() const;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view t) const;

    // Components other than behaviours are always enabled.
    bool enabled() const { return enabled_; }
    // enabled and the object active in the hierarchy.
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    // Lifecycle, called by the world. Exceptions are caught and logged by the caller.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}
    virtual void OnTriggerEnter(Collider* /*other*/) {}
    virtual void OnTriggerStay(Collider* /*other*/) {}
    virtual void OnTriggerExit(Collider* /*other*/) {}

protected:
    Component() = default;
    void SetEnabledInternal(bool value);

private:
    friend class World;
    friend class GameObject;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    // Lifecycle state, kept by the world.
    bool awoken_ = false;
    bool enableCalled_ = false;  // OnEnable ran and OnDisable has not
    bool started_ = false;
    bool startQueued_ = false;
    int listIndex_[3] = {-1, -1, -1};  // Update, LateUpdate, FixedUpdate lists
    int routineCount_ = 0;
    friend class RoutineScheduler;
};

template <class T>
const TypeInfo& TypeOf() {
    static const TypeInfo info = [] {
        TypeInfo t;
        t.name = std::string(T::kTypeName);
        if constexpr (!std::is_void_v<typename T::Super>) t.base = &TypeOf<typename T::Super>();
        if constexpr (std::is_base_of_v<Component, T>) {
            t.isComponent = true;
            t.isTransform = std::is_base_of_v<Transform, T>;
            if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
                t.create = []() -> Component* { return new T(); };
            // A callback counts as overridden when T (or a base below Component) declares it.
            if constexpr (!std::is_same_v<decltype(&T::Update), decltype(&Component::Update)>)
                t.callbacks |= kHasUpdate;
            if constexpr (!std::is_same_v<decltype(&T::LateUpdate), decltype(&Component::LateUpdate)>)
                t.callbacks |= kHasLateUpdate;
            if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), decltype(&Component::FixedUpdate)>)
                t.callbacks |= kHasFixedUpdate;
        }
        ReflectInto<T>(t);
        return t;
    }();
    return info;
}

}  // namespace engine
