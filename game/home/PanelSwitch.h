#pragma once
// Shows or hides one object from a control's click list: how overlay panels open and
// close themselves without a component of their own.

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

class PanelSwitch : public engine::Behaviour {
    VESKO_TYPE(PanelSwitch, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<PanelSwitch>& t);

    engine::Ref<engine::GameObject> target;

    void Show();
    void Hide();
};
