#pragma once
// The character shop scene: builds one entry per character from the template, equips an
// owned character with one press, buys a locked one with coins and shows the worn
// character's skin in the preview. The worn name is what the level and the battle show.
// The balance is the progress store's: the shop spends through it and its label follows
// the store, so that coins an advert pays while the shop is up are neither lost to a
// purchase nor taken back by one.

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
    std::int32_t startingCoins = 0;
    engine::Ref<CharacterButton> selectedButton;
    std::vector<engine::Ref<engine::GameObject>> gameObjects;

    void Start() override;
    void OnDestroy() override;

    // The balance the shop shows and spends: the progress store's.
    int Balance() const;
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

    int coinsListener_ = 0;
};
