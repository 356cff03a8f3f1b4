/*
 * Handles a catch from the trigger to the item's removal. OnTriggerEnter marks the item first,
 * then pays coins and ammunition, advances the ring, gives sound and visual feedback, and destroys
 * the object last. The ring step also drives PlayerControl: each step asks for a pulse, and a full
 * ring enlarges the player. A manager that is absent is skipped, and the rest of the catch still
 * goes on.
 */
#include "game/round/CollectibleDestroy.h"

#include <algorithm>

#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "game/progress/GameDataManager.h"
#include "game/round/Collectible.h"
#include "game/round/PlayerControl.h"
#include "game/round/RoundFeedback.h"
#include "game/sound/SoundManager.h"
#include "game/sound/VibrationManager.h"

VESKO_REGISTER(CollectibleDestroy);

namespace {
constexpr int kCoinsPerCatch = 5;
}  // namespace

void CollectibleDestroy::Reflect(engine::TypeBuilder<CollectibleDestroy>& t) {
    t.Field("powerUpName", &CollectibleDestroy::powerUpName)
        .Field("image", &CollectibleDestroy::image)
        .Field("Player", &CollectibleDestroy::Player)
        .Field("circleCapacity", &CollectibleDestroy::circleCapacity)
        .Field("powerUpManager", &CollectibleDestroy::powerUpManager)
        .Method("ProgressBarCirlce", &CollectibleDestroy::ProgressBarCirlce);
}

void CollectibleDestroy::Start() {
    // The live store, never a duplicate that a reloaded scene brought along.
    powerUpManager = engine::Ref<AmmoManager>(AmmoManager::instance());
}

void CollectibleDestroy::OnTriggerEnter(engine::Collider* other) {
    engine::GameObject* go = other ? other->gameObject() : nullptr;
    auto* item = go ? go->GetComponent<Collectible>() : nullptr;
    if (!item || item->collected()) return;
    item->MarkCollected();
    if (GameDataManager* store = GameDataManager::instance()) store->CollectCoins(kCoinsPerCatch);
    powerUpName = item->WeaponName;
    if (AmmoManager* ammo = powerUpManager.get()) ammo->AddAmmo(powerUpName);
    ProgressBarCirlce(30);
    if (VibrationManager* vibration = VibrationManager::Instance()) vibration->ShortVibrate();
    if (Mardel::SoundManager* sound = Mardel::SoundManager::Instance())
        sound->PlayCatch(powerUpName == "BigBullet");
    if (RoundFeedback* feedback = RoundFeedback::instance()) {
        // Shown where the item went under, at the ground's level.
        engine::Vector3 at = go->transform()->position();
        feedback->Caught({at.x, 0, at.z}, kCoinsPerCatch);
    }
    engine::Destroy(go);
}

// A linked image holds the ring's value; fill_ is read only without one.
float CollectibleDestroy::Fill() const {
    const engine::Image* ring = image.get();
    return ring ? ring->fillAmount() : fill_;
}

void CollectibleDestroy::SetFill(float value) {
    // The clamp lets fill_ land on exactly 1, which ProgressBarCirlce tests for: 0.98 plus a step
    // of 0.033 is kept as 1, not 1.013.
    fill_ = std::clamp(value, 0.f, 1.f);
    if (engine::Image* ring = image.get()) ring->SetFillAmount(value);
}

void CollectibleDestroy::ProgressBarCirlce(int number) {
    // `number` must be above zero, as it divides. With 30, each catch adds about 0.033.
    circleCapacity = 1.f / static_cast<float>(number);
    SetFill(Fill() + 1.f / static_cast<float>(number));
    engine::GameObject* player = Player.get();
    PlayerControl* control = player ? player->GetComponent<PlayerControl>() : nullptr;
    if (Fill() == 1.f) {
        if (Mardel::SoundManager* sound = Mardel::SoundManager::Instance())
            sound->PlaySound(sound->PlayLargen);
        // The order matters here. Stopping the pulse puts the rest scale back, the growth is added
        // to that, and GetOriginalScale then records the sum: a rest scale of 1 becomes 1.1. With
        // a pulse still running, GetOriginalScale would return early and the pulse would shrink
        // the player to its old size.
        if (control) control->StopPulse();
        if (player) {
            engine::Transform* t = player->transform();
            t->SetLocalScale(t->localScale() + engine::Vector3{0.1f, 0.1f, 0.1f});
        }
        SetFill(0);
        if (control) control->GetOriginalScale();
        if (RoundFeedback* feedback = RoundFeedback::instance()) feedback->Grew();
    }
    if (control) control->PlayAnimation();
}
