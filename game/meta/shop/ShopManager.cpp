/*
 * Fills the character shop and turns each press into equipping or buying. Start restores ownership
 * from the player prefs, creates the entries and then selects the stored character; the selection
 * comes last because EntryOf searches the entries already created. SelectCharacter sends owned
 * records to Equip and locked ones to Buy, and both store the name, unmark the old entry, mark the
 * new one and switch the preview. Entries refer to records by index, so the order of `characters`
 * must stay fixed while the shop is up.
 */
#include "game/meta/shop/ShopManager.h"

#include "engine/core/PlayerPrefs.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneManager.h"
#include "engine/core/StringFormat.h"
#include "engine/core/Transform.h"
#include "game/progress/GameDataManager.h"
#include "game/sound/SoundManager.h"
#include "sdk/VKSDKManager.h"

VESKO_REGISTER(ShopManager);

namespace {
Mardel::SoundManager* Sound() {
    return Mardel::SoundManager::Instance();
}

// Start reads and Buy writes ownership under this key, "Rabbit_unlocked" for "Rabbit". Renaming a
// character therefore loses sight of an earlier purchase.
std::string UnlockedKey(const std::string& name) {
    return name + "_unlocked";
}
}  // namespace

void ShopManager::Reflect(engine::TypeBuilder<ShopManager>& t) {
    t.Field("characters", &ShopManager::characters)
        .Field("characterButtonPrefab", &ShopManager::characterButtonPrefab)
        .Field("characterButtonParent", &ShopManager::characterButtonParent)
        .Field("coinText", &ShopManager::coinText)
        .Field("startingCoins", &ShopManager::startingCoins)
        .Field("selectedButton", &ShopManager::selectedButton)
        .Field("gameObjects", &ShopManager::gameObjects)
        .Method("AddCoins", &ShopManager::AddCoins)
        .Method("GoToHome", &ShopManager::GoToHome);
}

int ShopManager::Balance() const {
    GameDataManager* store = GameDataManager::instance();
    return store ? store->coins : 0;
}

void ShopManager::Start() {
    if (Mardel::SoundManager* sound = Sound()) sound->PlayMusic(sound->MenuMusic, true);
    if (GameDataManager* store = GameDataManager::instance()) {
        // The listener holds a reference rather than `this`, so a call after the shop is gone
        // finds null and does nothing.
        engine::Ref<ShopManager> self(this);
        coinsListener_ = store->coinsChanged.AddListener([self](int) {
            if (ShopManager* shop = self.get()) shop->RefreshCoins();
        });
    }
    // The listener hears only later changes, so the first balance is shown by hand.
    RefreshCoins();
    engine::GameObject* parent = characterButtonParent.get();
    for (size_t i = 0; i < characters.size(); ++i) {
        Character& c = characters[i];
        // The stored value replaces whatever the record was set up with; only 1 counts as owned.
        c.isUnlocked = engine::PlayerPrefs::GetInt(UnlockedKey(c.name), 0) == 1;
        if (engine::GameObject* original = characterButtonPrefab.get()) {
            engine::GameObject* entry = engine::Instantiate(original, parent ? parent->transform() : nullptr);
            if (CharacterButton* b = entry ? entry->GetComponent<CharacterButton>() : nullptr)
                b->InitButton(c, this);
        }
        // Previews pair with characters by position. A character beyond the end of the list gets
        // an empty reference, and ShowPreview then leaves the previews as they are.
        c.gameObject = i < gameObjects.size() ? gameObjects[i] : engine::Ref<engine::GameObject>();
    }
    const std::string stored = engine::PlayerPrefs::GetString(SELECTED_CHARACTER_KEY, "");
    const std::string wanted = stored.empty() ? "Rabbit" : stored;
    for (Character& c : characters)
        if (c.name == wanted) {
            // With nothing stored the default character is normally still locked, so this call
            // ends in Buy: a price of 0 passes even with 0 coins, a higher one needs the balance.
            // A name found in no record selects nothing.
            SelectCharacter(c, false);
            break;
        }
}

void ShopManager::SelectCharacter(Character& character, bool isButtonClickTouch) {
    if (character.isUnlocked)
        Equip(character, isButtonClickTouch);
    else
        Buy(character);
}

void ShopManager::Equip(Character& character, bool isButtonClickTouch) {
    engine::PlayerPrefs::SetString(SELECTED_CHARACTER_KEY, character.name);
    // Comes before the new entry is marked: when the worn character is pressed again, old and new
    // are the same entry, and the reverse order would take the mark off again.
    DeselectCurrent();
    if (CharacterButton* entry = EntryOf(character)) {
        // Resets the entry to its plain owned look and makes it clickable; the calls below then
        // put the worn look over it, so they must follow.
        entry->UpdateButtonState();
        selectedButton = engine::Ref<CharacterButton>(entry);
        entry->SetHighlight(true);
        entry->SetCostText("已装备");
        if (isButtonClickTouch)
            if (auto* sound = Sound()) sound->PlayButtonSound(sound->button);
        entry->ChangeButtonState(ButtonState::equippedStateButton);
    }
    ShowPreview(character);
}

void ShopManager::Buy(Character& character) {
    auto* sound = Sound();
    GameDataManager* store = GameDataManager::instance();
    // Checked again at the purchase, because the balance may have changed since the entry was made
    // clickable.
    if (!store || store->coins < character.unlockCost) {
        if (sound) sound->PlaySound(sound->CharacterLock);
        return;
    }
    if (sound) sound->PlaySound(sound->CharacterUnlock);
    // Set before UpdateButtonState below, which reads this flag to choose the owned look.
    character.isUnlocked = true;
    // Owned, worn and paid as one change: the process ending part-way must leave neither
    // the coins gone with the character locked nor the character owned unpaid.
    engine::PlayerPrefs::WriteTogether([&] {
        engine::PlayerPrefs::SetString(SELECTED_CHARACTER_KEY, character.name);
        engine::PlayerPrefs::SetInt(UnlockedKey(character.name), 1);
        store->SpendCoins(character.unlockCost);
    });
    engine::PlayerPrefs::Save();
    DeselectCurrent();
    if (CharacterButton* entry = EntryOf(character)) {
        entry->UpdateButtonState();
        selectedButton = engine::Ref<CharacterButton>(entry);
        entry->SetHighlight(true);
        entry->SetCostText("已装备");
        entry->ChangeButtonState(ButtonState::equippedStateButton);
    }
    ShowPreview(character);
}

void ShopManager::DeselectCurrent() {
    // The reference is not cleared here; the caller replaces it once it has found the new entry.
    CharacterButton* previous = selectedButton.get();
    if (!previous) return;
    previous->ChangeButtonState(ButtonState::equipStateButton);
    previous->SetHighlight(false);
    previous->SetCostText("装备");
}

// Compares addresses, so `character` must be an element of `characters`, not a copy. Only direct
// children of the parent are searched.
CharacterButton* ShopManager::EntryOf(const Character& character) const {
    engine::GameObject* parent = characterButtonParent.get();
    if (!parent) return nullptr;
    for (engine::Transform* child : parent->transform()->children())
        if (auto* entry = child->gameObject()->GetComponent<CharacterButton>();
            entry && entry->character() == &character)
            return entry;
    return nullptr;
}

void ShopManager::ShowPreview(const Character& character) {
    engine::GameObject* own = character.gameObject.get();
    if (!own) return;
    // Switches the character's own preview on and the others off in one pass, so no earlier
    // preview stays visible.
    for (auto& preview : gameObjects)
        if (engine::GameObject* go = preview.get()) go->SetActive(go == own);
}

void ShopManager::AddCoins(int amount) {
    if (GameDataManager* store = GameDataManager::instance()) store->AddCoins(amount);
}

void ShopManager::OnDestroy() {
    // Ends the subscription made in Start, using the handle kept there.
    if (GameDataManager* store = GameDataManager::instance())
        store->coinsChanged.RemoveListener(coinsListener_);
}

void ShopManager::GoToHome() {
    if (auto* sound = Sound()) sound->PlayButtonSound(sound->button);
    VeskoSDK::VKSDKManager::Instance().ShowIntersByPause(0, nullptr, "");
    // The scene load is requested as soon as the SDK call returns, not from a callback.
    engine::SceneManager::LoadScene("Game");
}

void ShopManager::RefreshCoins() {
    // Reads the balance afresh instead of taking the listener's argument, so Start can use the
    // same method.
    if (engine::Text* label = coinText.get()) label->text = engine::ToText(Balance());
}
