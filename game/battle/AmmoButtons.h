#pragma once
// Ties one ammunition button of the battle to its type and its count label; the battle
// controller's list of these fixes the turret's projectile order.

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/Text.h"

struct AmmoButtons {
    VESKO_RECORD(AmmoButtons)
    engine::Ref<engine::GameObject> AmmoButton;
    std::string weaponName;
    engine::Ref<engine::Text> countText;
    int damage = 0;

    static void Reflect(engine::TypeBuilder<AmmoButtons>& t);
};
