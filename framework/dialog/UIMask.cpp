/*
 * Passes clicks on the mask to its onClick handler and controls its transparency through a
 * CanvasGroup, which is added when first needed.
 */
#include "framework/dialog/UIMask.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/CanvasGroup.h"

namespace VeskoFramework {

VESKO_REGISTER(UIMask);

void UIMask::FadeIn(float /*time*/) {
    auto* group = gameObject()->GetComponent<engine::CanvasGroup>();
    if (!group) group = gameObject()->AddComponent<engine::CanvasGroup>();
    if (group) group->SetAlpha(0);
}

void UIMask::FadeOut(float /*time*/) {
    if (!gameObject()->GetComponent<engine::CanvasGroup>()) gameObject()->AddComponent<engine::CanvasGroup>();
}

void UIMask::OnPointerClick(engine::PointerEventData& eventData) {
    // A Block mask has no handler, because Dialog::InitMask returns before setting one; a click
    // then does nothing more here.
    if (onClick) onClick(eventData);
}

}  // namespace VeskoFramework
