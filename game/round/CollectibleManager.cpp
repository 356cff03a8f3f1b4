/*
 * Counts listed objects by name in a map that begins from the stored preferences. Start loads the
 * counts and writes the labels, and OnTriggerEnter raises a count and switches the object off. New
 * counts stay in memory until SaveCollectedItems writes them back.
 */
#include "game/round/CollectibleManager.h"

#include <algorithm>

#include "engine/core/PlayerPrefs.h"
#include "engine/core/Reflect.h"
#include "engine/physics/Collider.h"

VESKO_REGISTER(CollectibleManager);

void CollectibleManager::Reflect(engine::TypeBuilder<CollectibleManager>& t) {
    t.Field("collectibles", &CollectibleManager::collectibles)
        .Field("collectibleTexts", &CollectibleManager::collectibleTexts)
        .Field("summaryText", &CollectibleManager::summaryText)
        .Field("collectedItems", &CollectibleManager::collectedItems)
        .Method("SaveCollectedItems", &CollectibleManager::SaveCollectedItems);
}

// Returns the first live label whose object bears the name, or null, in which case the count goes
// on without a label.
engine::Text* CollectibleManager::LabelOf(const std::string& name) const {
    for (auto& t : collectibleTexts)
        if (engine::Text* label = t.get(); label && label->gameObject()->name == name) return label;
    return nullptr;
}

void CollectibleManager::Start() {
    for (auto& c : collectibles) {
        if (engine::GameObject* go = c.get()) {
            // Objects that share a name share one entry, so their catches add up together.
            collectedItems[go->name] = 0;
            go->SetActive(true);
        }
    }
    for (auto& t : collectibleTexts)
        if (engine::Text* label = t.get()) label->SetText(label->gameObject()->name + ": 0");
    // Counting goes on from the stored number: a saved 4 becomes 5 at the next catch. A name not
    // yet stored starts at 0.
    for (auto& [name, count] : collectedItems) count = engine::PlayerPrefs::GetInt(name, 0);
    Refresh();
}

void CollectibleManager::Refresh() {
    int total = 0;
    for (auto& t : collectibleTexts) {
        engine::Text* label = t.get();
        if (!label) continue;
        const std::string& name = label->gameObject()->name;
        // Looked up with find, so a label without a counted object shows 0 and adds no entry to
        // the map.
        auto it = collectedItems.find(name);
        label->SetText(name + ": " + std::to_string(it == collectedItems.end() ? 0 : it->second));
    }
    for (auto& [name, count] : collectedItems) total += count;
    if (engine::Text* summary = summaryText.get())
        summary->SetText("Total collected items: " + std::to_string(total));
}

void CollectibleManager::OnTriggerEnter(engine::Collider* other) {
    engine::GameObject* go = other ? other->gameObject() : nullptr;
    if (!go) return;
    // Compared by object, not by name: an unlisted object with the same name is ignored.
    bool listed = std::any_of(collectibles.begin(), collectibles.end(),
                              [go](const engine::Ref<engine::GameObject>& c) { return c.get() == go; });
    if (!listed) return;
    int count = ++collectedItems[go->name];
    if (engine::Text* label = LabelOf(go->name)) label->SetText(go->name + ": " + std::to_string(count));
    // Switched off rather than destroyed, so its reference in `collectibles` still resolves.
    go->SetActive(false);
}

void CollectibleManager::SaveCollectedItems() {
    // The round's finds are stored whole or not at all.
    engine::PlayerPrefs::WriteTogether([this] {
        for (auto& [name, count] : collectedItems) engine::PlayerPrefs::SetInt(name, count);
    });
    engine::PlayerPrefs::Save();
}
