/*
 * Sets the active state of its one target; both methods are registered by name for click lists and
 * do nothing when the target is empty.
 */
#include "game/home/PanelSwitch.h"
#include "engine/core/Reflect.h"

VESKO_REGISTER(PanelSwitch);

void PanelSwitch::Reflect(engine::TypeBuilder<PanelSwitch>& t) {
    t.Field("target", &PanelSwitch::target)
        .Method("Show", &PanelSwitch::Show)
        .Method("Hide", &PanelSwitch::Hide);
}

void PanelSwitch::Show() {
    if (engine::GameObject* go = target.get()) go->SetActive(true);
}

void PanelSwitch::Hide() {
    if (engine::GameObject* go = target.get()) go->SetActive(false);
}
