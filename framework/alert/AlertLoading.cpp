/*
 * Shows and hides a loading panel by switching its object on and off, and works without a message
 * label if Awake found none.
 */
#include "framework/alert/AlertLoading.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"

namespace VeskoFramework {

VESKO_REGISTER(AlertLoading);

void AlertLoading::Awake() {
    _loadingText = GetCompoentWithPath<engine::Text>("LoadingText");
}

engine::Text* AlertLoading::loadingText() const {
    return _loadingText.get();
}

void AlertLoading::Show(const std::string& msg) {
    gameObject()->SetActive(true);
    transform()->SetAsLastSibling();
    if (engine::Text* text = _loadingText.get()) {
        // Set on each call, so a message brings back the label that an earlier empty one had
        // hidden.
        text->gameObject()->SetActive(!msg.empty());
        if (!msg.empty()) text->SetText(msg);
    }
}

void AlertLoading::Hide() {
    gameObject()->SetActive(false);
}

}  // namespace VeskoFramework
