/*
 * Registers the fields of an ammunition button record for reflection, each under its own member
 * name.
 */
#include "game/battle/AmmoButtons.h"

#include "engine/core/Reflect.h"

void AmmoButtons::Reflect(engine::TypeBuilder<AmmoButtons>& t) {
    t.Field("AmmoButton", &AmmoButtons::AmmoButton)
        .Field("weaponName", &AmmoButtons::weaponName)
        .Field("countText", &AmmoButtons::countText)
        .Field("damage", &AmmoButtons::damage);
}
