#pragma once
// How the compliance dialogs find their parts: the component on the child at a
// slash-separated path below the dialog. A template without that child is reported on
// the SDK channel and the part stays unset, so the rest of the dialog still works.

#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "framework/utility/UtilityDebug.h"

namespace VeskoSDK {

template <class T>
T* PanelChild(const engine::Component& panel, std::string_view path, engine::Transform* below = nullptr) {
    engine::Transform* root = below ? below : panel.transform();
    engine::Transform* child = root ? root->Find(path) : nullptr;
    if (!child) {
        VeskoFramework::Utility::Debug::LogErrorSDK("the dialog " + panel.gameObject()->name + " has no part " +
                                                    std::string(path));
        return nullptr;
    }
    return child->gameObject()->GetComponent<T>();
}

}  // namespace VeskoSDK
