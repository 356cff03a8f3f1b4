/*
 * Registers the fields of a character record by name; ShopManager::Start overwrites isUnlocked and
 * gameObject when the shop opens.
 */
#include "game/meta/shop/Character.h"

#include "engine/core/Reflect.h"

void Character::Reflect(engine::TypeBuilder<Character>& t) {
    t.Field("name", &Character::name)
        .Field("icon", &Character::icon)
        .Field("unlockCost", &Character::unlockCost)
        .Field("isUnlocked", &Character::isUnlocked)
        .Field("gameObject", &Character::gameObject);
}
