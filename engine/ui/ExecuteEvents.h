#pragma once
// Delivers pointer and selection events to handler components: on an object, or on the
// first object up the hierarchy that has an enabled handler of the kind. What a
// handler throws is logged, and delivery goes on.

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Guard.h"
#include "engine/core/Runtime.h"

namespace engine {

class ExecuteEvents {
public:
    // Whether the object has an enabled component implementing H.
    template <class H>
    static bool CanHandle(const GameObject* go) {
        if (!go || !go->activeInHierarchy()) return false;
        for (auto& c : go->components())
            if (dynamic_cast<H*>(c.get()) && c->isActiveAndEnabled()) return true;
        return false;
    }

    // The object itself or the nearest ancestor that can handle H; null if none.
    template <class H>
    static GameObject* GetEventHandler(GameObject* go) {
        for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
            if (CanHandle<H>(t->gameObject())) return t->gameObject();
        return nullptr;
    }

    // Calls fn on every enabled H of the object; true when there was one.
    template <class H, class F>
    static bool Execute(GameObject* go, F&& fn) {
        if (!go) return false;
        bool handled = false;
        // Handlers may add or destroy components: go by index over a snapshot of handles.
        std::vector<Ref<Component>> targets;
        for (auto& c : go->components())
            if (dynamic_cast<H*>(c.get())) targets.emplace_back(c.get());
        // Named before any handler runs: one may destroy the object.
        const std::string origin = "a UI event handler on '" + go->name + "'";
        for (auto& ref : targets) {
            Component* c = ref.get();
            if (!c || !c->isActiveAndEnabled()) continue;
            handled = true;
            Guard(origin, [&] { fn(*dynamic_cast<H*>(c)); });
        }
        return handled;
    }

    // Execute on GetEventHandler<H>(go); returns the object that handled it, or null.
    template <class H, class F>
    static GameObject* ExecuteHierarchy(GameObject* go, F&& fn) {
        GameObject* target = GetEventHandler<H>(go);
        if (target) Execute<H>(target, fn);
        return target;
    }
};

}  // namespace engine
