/*
 * Decides the battle between two paths. Projectiles entering the trigger lower bossHealth, and
 * Update declares the boss beaten once it is below 1; meanwhile the first frame without rounds
 * starts a wait, at whose end the player loses. Three flags keep the outcomes apart: isKilled and
 * the manager's isGameOver mark a decided battle, and isWaiting closes the chance to win. Screens,
 * storage and reports are left to BossManager.
 */
#include "game/battle/BossDestroy.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/StringFormat.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "framework/utility/UtilityDebug.h"
#include "game/battle/AmmoManager.h"
#include "game/battle/BattleFeedback.h"
#include "game/battle/BossManager.h"
#include "game/battle/Projectile.h"
#include "game/progress/GameDataManager.h"
#include "game/sound/SoundManager.h"

VESKO_REGISTER(BossDestroy);

void BossDestroy::Reflect(engine::TypeBuilder<BossDestroy>& t) {
    t.Field("bossHealth", &BossDestroy::bossHealth)
        .Field("_health", &BossDestroy::_health)
        .Field("bossManager", &BossDestroy::bossManager)
        .Field("isKilled", &BossDestroy::isKilled)
        .Field("slider", &BossDestroy::slider)
        .Field("animator", &BossDestroy::animator)
        .Field("explosion", &BossDestroy::explosion)
        .Field("isWaiting", &BossDestroy::isWaiting);
}

int BossDestroy::DamageOf(const std::string& projectileName) {
    if (projectileName == "small") return 1;
    if (projectileName == "big") return 2;
    if (projectileName == "spike") return 3;
    return 0;
}

void BossDestroy::Start() {
    isWaiting = true;
    // An animator on the boss's own object takes the place of the one set in the field.
    if (auto* own = GetComponent<engine::Animator>()) animator = engine::Ref<engine::Animator>(own);
    isKilled = false;
    GameDataManager* store = GameDataManager::instance();
    // A stored health that is damaged falls back to the level's own rule, 0.8 of the
    // damage the player holds, each round counted at the least a round can do.
    AmmoManager* ammo = AmmoManager::instance();
    // The cast drops the fraction: 4 rounds give 3.2, so a health of 3.
    const int fallback = static_cast<int>(0.8 * (ammo ? ammo->GetTotalAmmoCount() : 0));
    bossHealth = store ? store->BossHealthForBattle(fallback) : 0;
    // Kept apart from bossHealth, which hits lower, so that BossManager can work out the share of
    // damage done after a loss.
    startHealth_ = bossHealth;
    if (auto* bar = slider.get()) {
        bar->maxValue = static_cast<float>(bossHealth);
        bar->SetValueWithoutNotify(static_cast<float>(bossHealth));
    }
}

void BossDestroy::OnTriggerEnter(engine::Collider* other) {
    engine::GameObject* go = other ? other->gameObject() : nullptr;
    if (!go || !go->CompareTag("bullets")) return;
    auto* projectile = go->GetComponent<Projectile>();
    const std::string name = projectile ? projectile->projectileName : std::string();
    // A burst already playing is left to finish rather than restarted by each round.
    if (auto* fx = explosion.get(); fx && !fx->isPlaying()) fx->Play();
    const int damage = DamageOf(name);
    // A projectile of unknown name is removed without damage, sound or feedback.
    if (damage == 0) {
        VeskoFramework::Utility::Debug::Log("Don't know what hit us");
        engine::Destroy(go);
        return;
    }
    // Health may pass below 0, as when a big round meets a health of 1 and leaves -1; Update
    // therefore tests for less than 1 rather than for 0.
    bossHealth -= damage;
    if (BattleFeedback* feedback = BattleFeedback::instance())
        feedback->Hit(damage, go->transform()->position());
    if (Mardel::SoundManager* sound = Mardel::SoundManager::Instance()) sound->PlaySound(sound->BossHit);
    VeskoFramework::Utility::Debug::Log("Small hit");
    // Removed last, after its position has been read for the feedback.
    engine::Destroy(go);
}

void BossDestroy::Update() {
    // Every frame without rounds would start one more wait, and the first to finish
    // decides; starting only the first gives the same outcome at the same moment.
    AmmoManager* ammo = AmmoManager::instance();
    if ((!ammo || ammo->GetTotalAmmoCount() == 0) && !waitStarted_) {
        waitStarted_ = true;
        StartCoroutine(OutOfAmmoWait());
    }
    if (bossHealth >= 1) {
        if (auto* label = _health.get()) label->text = engine::ToText(bossHealth);
        if (auto* bar = slider.get()) bar->SetValueWithoutNotify(static_cast<float>(bossHealth));
        return;
    }
    // isKilled makes this run once; isWaiting refuses a kill that comes after the out-of-ammo wait
    // has ended.
    if (!isKilled && isWaiting) {
        if (auto* anim = animator.get()) anim->SetTrigger("Hit");
        if (BossManager* manager = bossManager.get()) {
            manager->ShowWinUI();
            manager->isGameOver = true;
        }
        isKilled = true;
    }
}

engine::Routine BossDestroy::OutOfAmmoWait() {
    co_await engine::WaitForSeconds(kOutOfAmmoWait);
    isWaiting = false;
    BossManager* manager = bossManager.get();
    // A win also empties the ammunition and so can start this wait itself; the check keeps it from
    // turning a battle already won into a loss.
    if (!manager || manager->isGameOver) co_return;
    // Runs as a routine of its own, so that the game over below does not wait for the sound.
    StartCoroutine(AttackSoundLater());
    // The trigger names the boss's win, not the player's.
    if (auto* anim = animator.get()) anim->SetTrigger("Win");
    manager->ShowGameOver();
}

engine::Routine BossDestroy::AttackSoundLater() {
    co_await engine::WaitForSeconds(kAttackSoundDelay);
    VeskoFramework::Utility::Debug::LogError("boss攻击了");
    if (Mardel::SoundManager* sound = Mardel::SoundManager::Instance()) sound->PlaySound(sound->BossAttack);
}
