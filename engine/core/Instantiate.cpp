// Instantiate: a live copy of a template or an object, references inside the copy
// pointing into it.

#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/core/ObjectCloner.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace engine {

namespace {
// The copy, parented and posed, not yet awake.
GameObject* CopyOf(const GameObject* original, Transform* parent, bool worldPositionStays) {
    if (!original) throw std::invalid_argument("Instantiate: the object to instantiate is null");
    if (parent && parent->gameObject()->isTemplate())
        throw std::invalid_argument("Instantiate: '" + parent->name() +
                                    "' is a template and cannot take children");
    World& world = Runtime::Current().world();
    GameObject* copy = ObjectCloner::Clone(original, parent ? parent->gameObject()->scene() : nullptr);
    copy->name += " (Clone)";
    try {
        Transform* t = copy->transform();
        const Transform* from = original->transform();
        // Without a parent, or keeping the world pose, the copy starts where the original is.
        if ((!parent || worldPositionStays) && from->parent()) {
            t->SetLocalPosition(from->position());
            t->SetLocalRotation(from->rotation());
            if (parent) t->SetLocalScale(from->lossyScale());
        }
        if (parent) t->SetParent(parent, worldPositionStays);
    } catch (...) {
        world.DestroyImmediate(copy);
        throw;
    }
    return copy;
}
}  // namespace

GameObject* Instantiate(const GameObject* original, Transform* parent, bool worldPositionStays) {
    GameObject* copy = CopyOf(original, parent, worldPositionStays);
    // Its own Awake may destroy it at once.
    Ref<GameObject> result(copy);
    Runtime::Current().world().Awaken(copy);
    return result.get();
}

namespace detail {
Component* InstantiateComponent(const Component* original, Transform* parent, bool worldPositionStays) {
    if (!original) throw std::invalid_argument("Instantiate: the component to instantiate is null");
    const GameObject* src = original->gameObject();
    GameObject* copy = CopyOf(src, parent, worldPositionStays);
    // The component at the same place in the copy, picked before any callback can change the list.
    Ref<Component> result;
    const auto& from = src->components();
    for (size_t i = 0; i < from.size(); ++i)
        if (from[i].get() == original && i < copy->components().size()) result = copy->components()[i].get();
    Runtime::Current().world().Awaken(copy);
    return result.get();
}
}  // namespace detail

}  // namespace engine
