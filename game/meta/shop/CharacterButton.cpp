/*
 * Draws one shop entry and hands its presses to the shop. InitButton has to run first: it keeps
 * the shop and the position of the record in the shop's list, and character() looks the record up
 * again on each use. UpdateButtonState tells owned from for sale by that record. It does not know
 * which character is worn; ShopManager puts that look on afterwards through ChangeButtonState,
 * SetHighlight and SetCostText.
 */
#include "game/meta/shop/CharacterButton.h"

#include "engine/core/Reflect.h"
#include "engine/core/StringFormat.h"
#include "framework/utility/UtilityDebug.h"
#include "game/meta/shop/ShopManager.h"

VESKO_REGISTER(CharacterButton);

namespace Debug = VeskoFramework::Utility::Debug;

void CharacterButton::Reflect(engine::TypeBuilder<CharacterButton>& t) {
    t.Field("iconImage", &CharacterButton::iconImage)
        .Field("nameText", &CharacterButton::nameText)
        .Field("costText", &CharacterButton::costText)
        .Field("normalColor", &CharacterButton::normalColor)
        .Field("highlightColor", &CharacterButton::highlightColor)
        .Field("shop", &CharacterButton::shop)
        .Field("button", &CharacterButton::button)
        .Field("Selected", &CharacterButton::Selected)
        .Field("NotSelected", &CharacterButton::NotSelected)
        .Field("StateButton", &CharacterButton::StateButton)
        .Field("equipStateButton", &CharacterButton::equipStateButton)
        .Field("equippedStateButton", &CharacterButton::equippedStateButton)
        .Field("purchaseStateButton", &CharacterButton::purchaseStateButton)
        .Field("frame", &CharacterButton::frame)
        .Method("HandleClick", &CharacterButton::HandleClick)
        .Method("UpdateButtonState", &CharacterButton::UpdateButtonState)
        .Method("SetHighlight", &CharacterButton::SetHighlight);
}

void CharacterButton::Awake() {
    button = engine::Ref<engine::Button>(GetComponent<engine::Button>());
}

// Looks up by index, so no pointer into the vector is kept that a reallocation would leave
// dangling. The index stays right only while the order of the records does not change.
Character* CharacterButton::character() const {
    ShopManager* owner = shop.get();
    if (!owner || index_ < 0 || index_ >= static_cast<int>(owner->characters.size())) return nullptr;
    return &owner->characters[static_cast<size_t>(index_)];
}

void CharacterButton::InitButton(Character& record, ShopManager* owner) {
    shop = engine::Ref<ShopManager>(owner);
    // Records are matched by address, so `record` must be an element of the shop's vector. For a
    // copy the index stays -1: picture, name and price are still filled in, but UpdateButtonState
    // returns early and presses do nothing.
    index_ = -1;
    if (owner)
        for (size_t i = 0; i < owner->characters.size(); ++i)
            if (&owner->characters[i] == &record) index_ = static_cast<int>(i);
    if (engine::Image* picture = iconImage.get()) picture->sprite = record.icon;
    if (engine::Text* label = nameText.get()) label->text = EnglishTransitionChinese(record.name);
    SetCostText(engine::ToText(record.unlockCost));
    UpdateButtonState();
}

void CharacterButton::HandleClick() {
    ShopManager* owner = shop.get();
    Character* record = character();
    // The flag marks a press by the player, which makes Equip play the button sound.
    if (owner && record) owner->SelectCharacter(*record, true);
}

void CharacterButton::UpdateButtonState() {
    const Character* record = character();
    if (!record) return;
    // An owned entry can always be pressed; only the price of a locked one can turn this off.
    bool clickable = true;
    if (record->isUnlocked) {
        ChangeButtonState(ButtonState::equipStateButton);
        SetCostText("装备");
    } else {
        ChangeButtonState(ButtonState::purchaseStateButton);
        SetCostText(engine::ToText(record->unlockCost));
        ShopManager* owner = shop.get();
        // A balance equal to the price is enough, the same limit as in ShopManager::Buy: 300 coins
        // allow a price of 300, 299 do not.
        clickable = owner && owner->Balance() >= record->unlockCost;
    }
    if (engine::Button* control = button.get()) control->SetInteractable(clickable);
}

void CharacterButton::ChangeButtonState(ButtonState buttonState) {
    std::shared_ptr<engine::Sprite> look;
    switch (buttonState) {
        case ButtonState::equipStateButton:
            look = equipStateButton;
            break;
        case ButtonState::equippedStateButton:
            look = equippedStateButton;
            break;
        case ButtonState::purchaseStateButton:
            look = purchaseStateButton;
            break;
    }
    if (engine::Image* badge = StateButton.get()) badge->sprite = look;
    // The outline is set on every call, so leaving the equipped state also hides it.
    const bool worn = buttonState == ButtonState::equippedStateButton;
    if (engine::GameObject* outline = frame.get()) outline->SetActive(worn);
    if (worn) Debug::LogError("已装备");
}

void CharacterButton::SetHighlight(bool highlighted) {
    // The background is the Image on the entry's own object, apart from the icon and the badge,
    // which have their own references.
    if (engine::Image* background = GetComponent<engine::Image>())
        background->sprite = highlighted ? Selected : NotSelected;
}

void CharacterButton::SetCostText(const std::string& text) {
    if (engine::Text* label = costText.get()) label->text = text;
}

std::string CharacterButton::EnglishTransitionChinese(const std::string& name) {
    static const std::pair<const char*, const char*> kLabels[] = {
        {"Rabbit", "兔子"}, {"Panther", "黑豹"},  {"Fish", "小鱼"},
        {"Dog", "狗狗"},    {"Snake", "蛇蛇"},    {"Wonder", "神奇先生"},
        {"Pig", "猪猪"},    {"Batman", "蝙蝠侠"}, {"Hulk", "浩克"},
    };
    // The match is exact and case-sensitive: "rabbit" finds nothing. A character added to the shop
    // needs a row in this table to get a name label.
    for (const auto& [english, chinese] : kLabels)
        if (name == english) return chinese;
    Debug::LogError("未匹配的名称: " + name);
    return "";
}
