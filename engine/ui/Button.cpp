/*
 * Runs onClick for a left click or a direct Press call; both go through Press, so its usability
 * check covers them alike.
 */
#include "engine/ui/Button.h"
#include "engine/core/Reflect.h"

namespace engine {

VESKO_REGISTER(Button);

void Button::Reflect(TypeBuilder<Button>& t) {
    t.Field("onClick", &Button::onClick).Method("Press", &Button::Press);
}

void Button::Press() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    Press();
}

}  // namespace engine
