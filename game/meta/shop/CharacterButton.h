#pragma once
// One entry of the character shop: the character's picture, Chinese name and price or
// state, the background that marks the worn character, a state badge and an outline
// shown while it is worn. A press asks the shop to equip or buy it.

#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/MathTypes.h"
#include "engine/core/Ref.h"
#include "engine/graphics/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/meta/shop/ButtonState.h"
#include "game/meta/shop/Character.h"

class ShopManager;

class CharacterButton : public engine::Behaviour {
    VESKO_TYPE(CharacterButton, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<CharacterButton>& t);

    engine::Ref<engine::Image> iconImage;
    engine::Ref<engine::Text> nameText;
    engine::Ref<engine::Text> costText;
    engine::Color normalColor = engine::Color::white();
    engine::Color highlightColor = engine::Color::white();
    engine::Ref<ShopManager> shop;
    engine::Ref<engine::Button> button;
    std::shared_ptr<engine::Sprite> Selected;
    std::shared_ptr<engine::Sprite> NotSelected;
    engine::Ref<engine::Image> StateButton;
    std::shared_ptr<engine::Sprite> equipStateButton;
    std::shared_ptr<engine::Sprite> equippedStateButton;
    std::shared_ptr<engine::Sprite> purchaseStateButton;
    engine::Ref<engine::GameObject> frame;

    void Awake() override;

    // The shop's record of this entry's character; null before InitButton or once the
    // shop is gone. The shop owns the records, so a purchase shows here at once.
    Character* character() const;

    void InitButton(Character& character, ShopManager* shop);
    void HandleClick();
    void UpdateButtonState();
    void ChangeButtonState(ButtonState buttonState);
    void SetHighlight(bool highlighted);
    void SetCostText(const std::string& text);

    // The name label of a character; empty (and an error line) for a name it does not know.
    static std::string EnglishTransitionChinese(const std::string& name);

private:
    int index_ = -1;
};
