/*
 * Resolves a child path for the header's component lookups and turns a failed search into an
 * exception, so they can use the result without a null check.
 */
#include "framework/ui/BaseComponent.h"

#include "engine/core/Reflect.h"

namespace VeskoFramework {

VESKO_REGISTER(BaseComponent);

engine::Transform* BaseComponent::Child(engine::Transform* parent, std::string_view path) {
    engine::Transform* child = parent ? parent->Find(path) : nullptr;
    if (!child) {
        // A null parent also ends here, reported as "(none)".
        const std::string owner = parent ? parent->gameObject()->name : std::string("(none)");
        throw std::out_of_range("BaseComponent: no child \"" + std::string(path) + "\" below \"" + owner +
                                "\"");
    }
    return child;
}

}  // namespace VeskoFramework
