#pragma once
// One character of the shop: its name (also the stored key stem and the name of its skin
// objects), picture, price, whether it is owned and its preview object in the shop.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeInfo.h"
#include "engine/graphics/Sprite.h"

struct Character {
    VESKO_RECORD(Character)
    std::string name;
    std::shared_ptr<engine::Sprite> icon;
    std::int32_t unlockCost = 0;
    bool isUnlocked = false;
    engine::Ref<engine::GameObject> gameObject;

    Character() = default;
    // A new character is locked until bought.
    Character(std::string name, std::shared_ptr<engine::Sprite> icon, std::int32_t unlockCost)
        : name(std::move(name)), icon(std::move(icon)), unlockCost(unlockCost) {}

    static void Reflect(engine::TypeBuilder<Character>& t);
};
