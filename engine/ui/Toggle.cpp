/*
 * Holds an on/off value and fades a graphic to match it. A left click on an enabled, interactable
 * control goes through the notifying setter, which stores the value and starts the fade before
 * raising the event, so listeners already read the new state.
 */
#include "engine/ui/Toggle.h"

#include "engine/core/Reflect.h"
#include "engine/ui/Graphic.h"

namespace engine {

VESKO_REGISTER(Toggle);

void Toggle::Reflect(TypeBuilder<Toggle>& t) {
    t.Field("toggleTransition", &Toggle::toggleTransition)
        .Field("graphic", &Toggle::graphic)
        .Field("isOn", &Toggle::isOn_)
        .Field("onValueChanged", &Toggle::onValueChanged)
        .Method("SetIsOn", &Toggle::SetIsOn);
}

void Toggle::SetIsOn(bool value) {
    // Without this return, a listener that sets the same value again would call itself endlessly.
    if (value == isOn_) return;
    isOn_ = value;
    PlayEffect(toggleTransition == ToggleTransition::None);
    onValueChanged.Invoke(value);
}

void Toggle::SetIsOnWithoutNotify(bool value) {
    isOn_ = value;
    PlayEffect(true);
}

void Toggle::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left || !isActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!isOn_);
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    PlayEffect(true);
}

void Toggle::PlayEffect(bool instant) {
    if (Graphic* g = graphic.get()) g->CrossFadeAlpha(isOn_ ? 1.f : 0.f, instant ? 0.f : 0.1f, true);
}

}  // namespace engine
