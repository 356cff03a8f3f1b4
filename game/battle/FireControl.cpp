/*
 * A press sets held_ and runs onDown; held_ is cleared before onUp runs, so a lift followed by a
 * disable, or a disable caused by onUp, runs onUp once.
 */
#include "game/battle/FireControl.h"
#include "engine/core/Reflect.h"

VESKO_REGISTER(FireControl);

void FireControl::Reflect(engine::TypeBuilder<FireControl>& t) {
    t.Field("onDown", &FireControl::onDown).Field("onUp", &FireControl::onUp);
}

void FireControl::OnPointerDown(engine::PointerEventData&) {
    held_ = true;
    onDown.Invoke();
}

void FireControl::OnPointerUp(engine::PointerEventData&) {
    if (!held_) return;
    held_ = false;
    onUp.Invoke();
}

void FireControl::OnDisable() {
    if (!held_) return;
    held_ = false;
    onUp.Invoke();
}
