#pragma once
// The character shop scene: builds one entry per character from the template, keeps its
// own copy of the coin balance (read from and written to "Coins" directly), equips an
// owned character with one press, buys a locked one with coins and shows the worn
// character's skin in the preview. The worn name is what the level and the battle show.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/TemplateRef.h"
#include "engine/ui/Text.h"
#include "game/meta/shop/Character.h"
#include "game/meta/shop/CharacterButton.h"

class ShopManager : public engine::Behaviour {
    VESKO_TYPE(ShopManager, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<ShopManager>& t);

    static constexpr const char* SELECTED_CHARACTER_KEY = "selectedCharacter";

    std::vector<Character> characters;
    engine::TemplateRef characterButtonPrefab;
    engine::Ref<engine::GameObject> characterButtonParent;
    engine::Ref<engine::Text> coinText;
    std::int32_t coins = 0;
    std::int32_t startingCoins = 0;
    engine::Ref<CharacterButton> selectedButton;
    std::vector<engine::Ref<engine::GameObject>> gameObjects;

    void Start() override;

    void SelectCharacter(Character& character, bool isButtonClickTouch);
    void AddCoins(int amount);
    void GoToHome();

private:
    void Equip(Character& character, bool isButtonClickTouch);
    void Buy(Character& character);
    // The previous entry goes back to "owned, not worn".
    void DeselectCurrent();
    CharacterButton* EntryOf(const Character& character) const;
    void ShowPreview(const Character& character);
    void RefreshCoins();
};
