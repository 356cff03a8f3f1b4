#pragma once
// A component base for screens built from templates: finds the components of its child
// objects by slash-separated path ("Panel/Title"), so a dialog or panel names its parts
// once instead of wiring every reference in the template.

#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace VeskoFramework {

class BaseComponent : public engine::Behaviour {
    VESKO_TYPE(BaseComponent, engine::Behaviour)
public:
    // The T on the child at `objPath` below this object; null when that child has none.
    // A missing child throws std::out_of_range naming the path and this object.
    template <class T>
    T* GetCompoentWithPath(std::string_view objPath) const {
        return Child(transform(), objPath)->gameObject()->template GetComponent<T>();
    }
    // The same below `parent` (null: below this object).
    template <class T>
    T* GetCompoentWithParent(engine::Transform* parent, std::string_view objPath) const {
        return Child(parent ? parent : transform(), objPath)->gameObject()->template GetComponent<T>();
    }
    // The T on the child at `objPath`, added first when it has none.
    template <class T>
    T* GetOrAndCompoentWithPath(std::string_view objPath) const {
        engine::GameObject* go = Child(transform(), objPath)->gameObject();
        if (T* found = go->template GetComponent<T>()) return found;
        return go->template AddComponent<T>();
    }

protected:
    // The child at `path` below `parent`; throws std::out_of_range when there is none.
    static engine::Transform* Child(engine::Transform* parent, std::string_view path);
};

}  // namespace VeskoFramework
