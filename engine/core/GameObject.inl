// Template members of GameObject and Component; included by GameObject.h.
#pragma once

#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace engine {

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_ && !isTemplate_) return nullptr;
    if (auto* c = GetComponent<T>()) return c;
    for (Transform* child : transform_->children())
        if (auto* c = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return c;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy_ && !isTemplate_) return out;
    for (T* c : GetComponents<T>()) out.push_back(c);
    for (Transform* child : transform_->children())
        for (T* c : child->gameObject()->GetComponentsInChildren<T>(includeInactive)) out.push_back(c);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (Transform* t = transform_; t; t = t->parent())
        if (auto* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
    return gameObject_->GetComponentInParent<T>();
}

namespace detail {
Component* InstantiateComponent(const Component* original, Transform* parent, bool worldPositionStays);
}

template <class T>
T* Instantiate(const T* originalComponent, Transform* parent, bool worldPositionStays) {
    return static_cast<T*>(detail::InstantiateComponent(originalComponent, parent, worldPositionStays));
}

namespace detail {
// The objects that may hold a T: those the world lists for T's type, or all of them for a
// type it cannot look up (an interface outside the type registry).
template <class T>
const std::vector<GameObject*>& ObjectsThatMayHold(std::vector<GameObject*>& found) {
    World& world = Runtime::Current().world();
    if constexpr (requires { T::StaticType(); }) {
        world.ObjectsWithComponent(T::StaticType(), found);
        return found;
    } else {
        return world.objects();
    }
}
}  // namespace detail

template <class T>
T* FindObjectOfType(bool includeInactive) {
    std::vector<GameObject*> found;
    for (GameObject* go : detail::ObjectsThatMayHold<T>(found)) {
        if (go->destroyRequested()) continue;
        if (!includeInactive && !go->activeInHierarchy()) continue;
        if (auto* c = go->GetComponent<T>()) {
            if (includeInactive || c->isActiveAndEnabled()) return c;
        }
    }
    return nullptr;
}

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    std::vector<GameObject*> found;
    for (GameObject* go : detail::ObjectsThatMayHold<T>(found)) {
        if (go->destroyRequested()) continue;
        if (!includeInactive && !go->activeInHierarchy()) continue;
        for (T* c : go->GetComponents<T>())
            if (includeInactive || c->isActiveAndEnabled()) out.push_back(c);
    }
    return out;
}

}  // namespace engine
