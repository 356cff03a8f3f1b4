#pragma once
// Components: the pieces of behaviour and data attached to a game object, with the
// lifecycle callbacks the world calls.

#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeInfo.h"

namespace engine {

class GameObject;
class Transform;
class Collider;

// A component type that declares its own type (VESKO_TYPE): a component is a T exactly
// when its type is T's or derives from it, which a lookup reads from the type registry
// instead of asking the language's run-time casts (slow across shared libraries).
template <class T>
concept DeclaresOwnType = std::is_same_v<decltype(&T::GetType), const TypeInfo& (T::*)() const>;

class Component : public Object {
public:
    using Super = void;
    static constexpr std::string_view kTypeName = "Component";
    static const TypeInfo& StaticType();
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
    int typeIndex_ = -1;               // in the world's list of live components of its type
    int routineCount_ = 0;
    friend class RoutineScheduler;
};

}  // namespace engine
