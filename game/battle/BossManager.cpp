/*
 * Sets up the battle scene and carries out its result. Start records the reward, shows the buttons
 * of the types that have rounds and makes sure the turret has a usable one chosen. BossDestroy
 * then calls ShowWinUI or ShowGameOver, which report the level, empty the ammunition and start
 * routines for the delayed count-up, camera change and music. The reward is stored at the moment
 * of the win, so the buttons that leave the scene have nothing left to save.
 */
#include "game/battle/BossManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/PlayerPrefs.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneManager.h"
#include "engine/core/StringFormat.h"
#include "engine/core/Time.h"
#include "framework/utility/UtilityDebug.h"
#include "game/battle/AmmoManager.h"
#include "game/battle/BossDestroy.h"
#include "game/battle/Turret.h"
#include "game/progress/GameDataManager.h"
#include "game/round/GameManager.h"
#include "game/sound/SoundManager.h"
#include "sdk/VK.h"
#include "sdk/VKSDKManager.h"
#include "sdk/services/analytics/DataAnalytics.h"

VESKO_REGISTER(BossManager);

namespace {
Mardel::SoundManager* Sound() {
    return Mardel::SoundManager::Instance();
}
void Click() {
    if (Mardel::SoundManager* sound = Sound()) sound->PlayButtonSound(sound->button);
}
void SetShown(engine::GameObject* go, bool shown) {
    if (go) go->SetActive(shown);
}
// The level being decided: the one the store has not yet counted as won.
int LevelInPlay() {
    GameDataManager* store = GameDataManager::instance();
    // The store counts levels won, so with 4 won the level in play is 5; without a store it is 1.
    return (store ? store->GetCurrentLevel() : 0) + 1;
}
}  // namespace

void BossManager::Reflect(engine::TypeBuilder<BossManager>& t) {
    t.Field("ammoButton", &BossManager::ammoButton)
        .Field("GameWin", &BossManager::GameWin)
        .Field("GameOver", &BossManager::GameOver)
        .Field("coinText", &BossManager::coinText)
        .Field("RewardCoin", &BossManager::RewardCoin)
        .Field("RewardButton", &BossManager::RewardButton)
        .Field("camera1", &BossManager::camera1)
        .Field("camera2", &BossManager::camera2)
        .Field("isGameOver", &BossManager::isGameOver)
        .Field("healthPoints", &BossManager::healthPoints)
        .Field("PreviousCoinsAmount", &BossManager::PreviousCoinsAmount)
        .Field("Nuke", &BossManager::Nuke)
        .Field("PlayerSkins", &BossManager::PlayerSkins)
        .Field("SELECTED_CHARACTER_KEY", &BossManager::SELECTED_CHARACTER_KEY)
        .Method("ShowWinUI", &BossManager::ShowWinUI)
        .Method("ShowGameOver", &BossManager::ShowGameOver)
        .Method("OnDoubleGoldCoinsButtonClicked", &BossManager::OnDoubleGoldCoinsButtonClicked)
        .Method("NextLevel", &BossManager::NextLevel)
        .Method("GotoMenu", &BossManager::GotoMenu)
        .Method("UpdateText", &BossManager::UpdateText)
        .Method("ButtonActivate", &BossManager::ButtonActivate);
}

void BossManager::Start() {
    // The first camera holds the higher priority during the battle; GameOverLater swaps the two
    // values.
    if (auto* cam = camera1.get()) cam->Priority = 10;
    if (auto* cam = camera2.get()) cam->Priority = 0;
    SetShown(GameWin.get(), false);
    ButtonActivate();
    GameDataManager* store = GameDataManager::instance();
    if (auto* label = coinText.get()) label->text = engine::ToText(store ? store->GetCoins() : 0);
    SetShown(Nuke.get(), false);
    if (auto* button = RewardButton.get())
        button->onClick.AddListener([this] { OnDoubleGoldCoinsButtonClicked(); });
    AmmoManager* ammo = AmmoManager::instance();
    // The rounds brought into the battle are also the coins a win pays: 12 rounds make a reward of
    // 12. They are counted here because firing spends them and the outcome clears them.
    healthPoints = ammo ? ammo->GetTotalAmmoCount() : 0;

    const std::string skin = engine::PlayerPrefs::GetString(SELECTED_CHARACTER_KEY, "Rabbit");
    VeskoFramework::Utility::Debug::Log("当前皮肤" + skin);
    for (auto& ref : PlayerSkins)
        if (engine::GameObject* go = ref.get(); go && go->name == skin) {
            // Only the first skin whose name matches is switched on; the others stay as the scene
            // has them, and a name that matches none changes nothing.
            go->SetActive(true);
            break;
        }
    if (Mardel::SoundManager* sound = Sound()) sound->PlayMusic(sound->BossBgm, true);
}

void BossManager::ButtonActivate() {
    AmmoManager* ammo = AmmoManager::instance();
    if (!ammo) return;
    for (auto& record : ammoButton) {
        int count = ammo->GetAmmo(record.weaponName);
        // A type without rounds is skipped, not hidden: its button keeps the state the scene gave
        // it.
        if (count == 0) continue;
        SetShown(record.AmmoButton.get(), true);
        if (auto* label = record.countText.get()) label->text = engine::ToText(count);
    }
    ChooseAmmoWithRounds(*ammo);
}

// Keeps the turret's choice when that type has rounds and otherwise moves it to the first type in
// the list that has some. If none has, the choice stays as it was.
void BossManager::ChooseAmmoWithRounds(AmmoManager& ammo) {
    Turret* turret = nullptr;
    // Only a turret that refers to this manager counts.
    for (Turret* t : engine::FindObjectsOfType<Turret>())
        if (t->bossManager.get() == this) turret = t;
    if (!turret) return;
    const int chosen = turret->currentProjectileIndex;
    // The turret's index refers to the order of ammoButton. One outside the list counts as a
    // choice without rounds, and the range must be tested before the element is read.
    if (chosen >= 0 && chosen < static_cast<int>(ammoButton.size()) &&
        ammo.GetAmmo(ammoButton[static_cast<size_t>(chosen)].weaponName) != 0)
        return;
    // The chosen type has no rounds, so its button stays hidden and holding fire would
    // spend nothing while another type has rounds: choose the first one that has.
    for (size_t i = 0; i < ammoButton.size(); ++i) {
        if (ammo.GetAmmo(ammoButton[i].weaponName) == 0) continue;
        // Through the button's own click, so that whatever marks the choice follows it.
        engine::GameObject* go = ammoButton[i].AmmoButton.get();
        if (auto* button = go ? go->GetComponent<engine::Button>() : nullptr) button->Press();
        // Set directly as well, so that the choice holds even for a record without a button.
        turret->SetCurrentProjectileIndex(static_cast<int>(i));
        return;
    }
}

// Here name is an index into ammoButton, not a type name; one outside the list is ignored.
void BossManager::UpdateText(int name) {
    if (name < 0 || name >= static_cast<int>(ammoButton.size())) return;
    AmmoButtons& record = ammoButton[static_cast<size_t>(name)];
    AmmoManager* ammo = AmmoManager::instance();
    if (auto* label = record.countText.get())
        label->text = engine::ToText(ammo ? ammo->GetAmmo(record.weaponName) : 0);
}

void BossManager::ShowWinUI() {
    isGameOver = true;
    SetShown(Nuke.get(), true);
    // Must come before WinLevel: once the store counts this level as won, LevelInPlay would give
    // the next one.
    VeskoSDK::VK::Analytics().GameWin(LevelInPlay(), GameManager::kLevelMode);
    // The level and the reward are stored with the win: the count-up only shows the
    // reward, and leaving, or the process ending, during it must not lose it.
    if (GameDataManager* store = GameDataManager::instance()) store->WinLevel(healthPoints);
    StartCoroutine(CountUp());
    // The reward is not affected, since healthPoints was taken in Start.
    if (AmmoManager* ammo = AmmoManager::instance()) ammo->ResetPowerUpCounts();
    SetShown(GameWin.get(), true);
    if (Mardel::SoundManager* sound = Sound()) {
        // The fanfare in place of the battle's loop, until the level's music comes back.
        sound->StopMusic();
        sound->PlaySound(sound->GameWinMusic);
    }
    StartCoroutine(GameMusicLater());
    VeskoSDK::VKSDKManager::Instance().ShowIntersByPause(0, nullptr, "");
}

engine::Routine BossManager::CountUp() {
    co_await engine::WaitForSeconds(kCountUpDelay);
    float elapsed = 0;
    while (elapsed < kCountUpSeconds) {
        // Rounded down to whole coins: halfway through, a reward of 7 shows 3.
        const float share = std::min(elapsed / kCountUpSeconds, 1.f);
        if (auto* label = RewardCoin.get())
            label->text = engine::ToText(std::floor(static_cast<float>(healthPoints) * share));
        elapsed += engine::Time::deltaTime();
        // Gives up the rest of the frame, so the figure advances once per frame by the time that
        // has passed.
        co_await engine::WaitForEndOfFrame();
    }
    // The loop ends before its share reaches 1, so the full reward is written here.
    if (auto* label = RewardCoin.get()) label->text = engine::ToText(healthPoints);
    rewardShown_ = true;
}

engine::Routine BossManager::GameMusicLater() {
    // Both outcomes use this routine; the pause leaves room for the win or loss music before the
    // level's music returns.
    co_await engine::WaitForSeconds(kOutcomePause);
    if (Mardel::SoundManager* sound = Sound()) sound->PlayMusic(sound->GameMusic, true);
}

void BossManager::ShowGameOver() {
    isGameOver = true;
    // Nothing is stored on a loss, so the level in play stays the same for the next try.
    VeskoSDK::VK::Analytics().GameFail(LevelInPlay(), GameManager::kLevelMode, BossDamageShare());
    if (AmmoManager* ammo = AmmoManager::instance()) ammo->ResetPowerUpCounts();
    StartCoroutine(GameOverLater());
    StartCoroutine(GameMusicLater());
    VeskoSDK::VKSDKManager::Instance().ShowIntersByPause(0, nullptr, "");
}

// The share of the starting health taken away, from 0 to 1: 5 left of 20 gives 0.75. A final hit
// that leaves the health below 0 would give more than 1, hence the clamp.
float BossManager::BossDamageShare() const {
    for (BossDestroy* boss : engine::FindObjectsOfType<BossDestroy>()) {
        if (boss->bossManager.get() != this) continue;
        const int start = boss->startHealth();
        // Avoids dividing by zero when the battle began without health.
        if (start <= 0) return 0;
        return std::clamp(1.f - static_cast<float>(boss->bossHealth) / static_cast<float>(start), 0.f, 1.f);
    }
    return 0;
}

engine::Routine BossManager::GameOverLater() {
    if (Mardel::SoundManager* sound = Sound()) sound->PlaySound(sound->GameOverMusic);
    co_await engine::WaitForSeconds(kOutcomePause);
    // The view changes together with the panel, after the pause, so the boss's win is first seen
    // from the battle camera.
    if (auto* cam = camera2.get()) cam->Priority = 10;
    if (auto* cam = camera1.get()) cam->Priority = 0;
    SetShown(GameOver.get(), true);
}

void BossManager::OnDoubleGoldCoinsButtonClicked() {
    Click();
    // Copied for the callback below, which may run when this manager no longer exists.
    const int payment = healthPoints;
    engine::Ref<BossManager> self(this);
    // Nothing happens when the video is not earned: the player still has the other buttons.
    VeskoSDK::VKSDKManager::Instance().ShowReward(
        [self, payment] {
            // Twice the reward is added on top of what the win stored: 24 coins for a reward of
            // 12. This does not depend on the manager, so the player is paid even if the scene has
            // gone.
            if (GameDataManager* store = GameDataManager::instance())
                store->AddCoins(2 * payment, "video_get", "battle_double");
            if (Mardel::SoundManager* sound = Mardel::SoundManager::Instance())
                sound->PlaySound(sound->PowerUp);
            // Only the move to the next level needs the manager still to be there.
            if (BossManager* me = self.get()) me->NextLevel();
        },
        nullptr);
}

// Only changes the scene; the level was already advanced in the store by ShowWinUI.
void BossManager::NextLevel() {
    Click();
    engine::SceneManager::LoadScene("Game");
}

void BossManager::GotoMenu() {
    Click();
    engine::SceneManager::LoadScene("Shop");
}
