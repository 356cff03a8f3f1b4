#pragma once
// The fortune wheel's rules panel: closing it gives the wheel back its close and spin
// controls, which the wheel hid when it opened the panel.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "game/meta/wheel/FortuneWheelManager.h"

class LotteryExplain : public engine::Behaviour {
    VESKO_TYPE(LotteryExplain, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<LotteryExplain>& t);

    engine::Ref<FortuneWheelManager> fortuneWheelManager;

    void CloseButton();
};
