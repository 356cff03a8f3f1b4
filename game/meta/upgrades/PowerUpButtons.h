#pragma once
// The controls of one upgrade row: its button, the price (or the video offer) and level
// labels, the coin and video icons, and whether the row currently offers the video.

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

struct PowerUpButtons {
    VESKO_RECORD(PowerUpButtons)
    engine::Ref<engine::Button> button;
    engine::Ref<engine::GameObject> Upgrade;
    engine::Ref<engine::Text> amount;
    engine::Ref<engine::Text> PowerUpLvl;
    engine::Ref<engine::GameObject> RawImage;
    engine::Ref<engine::GameObject> ShowAdd;
    bool isShowUpgrade = false;

    static void Reflect(engine::TypeBuilder<PowerUpButtons>& t);
};
