/*
 * Registers the fields of one upgrade row by name; PowerUpManager::CheckPowerUps sets the price
 * label, both icons and isShowUpgrade again on each run.
 */
#include "game/meta/upgrades/PowerUpButtons.h"

#include "engine/core/Reflect.h"

void PowerUpButtons::Reflect(engine::TypeBuilder<PowerUpButtons>& t) {
    t.Field("button", &PowerUpButtons::button)
        .Field("Upgrade", &PowerUpButtons::Upgrade)
        .Field("amount", &PowerUpButtons::amount)
        .Field("PowerUpLvl", &PowerUpButtons::PowerUpLvl)
        .Field("RawImage", &PowerUpButtons::RawImage)
        .Field("ShowAdd", &PowerUpButtons::ShowAdd)
        .Field("isShowUpgrade", &PowerUpButtons::isShowUpgrade);
}
