/*
 * Runs the upgrade rows for size, time and speed, whose levels live in the player prefs. RowOf
 * gathers the controls, key, prices and handlers of a row, so that the same code serves all of
 * them. CheckPowerUps compares price and balance and wires each button to Buy, which spends coins,
 * or to BuyWithVideo, which raises the level in the video's callback. A successful upgrade ends in
 * Upgraded, which applies the effect and wires the rows anew. The level must be stored before
 * that, because the effect methods read it from the prefs.
 */
#include "game/meta/upgrades/PowerUpManager.h"

#include <algorithm>

#include "engine/core/PlayerPrefs.h"
#include "engine/core/Reflect.h"
#include "engine/core/StringFormat.h"
#include "engine/core/Transform.h"
#include "framework/utility/UtilityDebug.h"
#include "game/progress/GameDataManager.h"
#include "game/round/PlayerControl.h"
#include "game/sound/SoundManager.h"
#include "sdk/VKSDKManager.h"

VESKO_REGISTER(PowerUpManager);

namespace Debug = VeskoFramework::Utility::Debug;

namespace {
int Balance() {
    GameDataManager* store = GameDataManager::instance();
    // Without a store the balance counts as 0, so a row with a price of 0 or more offers the
    // video.
    return store ? store->coins : 0;
}

int Top(const std::vector<int>& costs) {
    // The highest level a row can reach: prices 100, 200, 300 give 2, so there are two upgrades to
    // buy. An empty list gives -1, and the purchase methods then refuse even at level 0.
    return static_cast<int>(costs.size()) - 1;
}

// The price of the level after `level`; the last entry stands for a finished row.
int CostAt(const std::vector<int>& costs, int level) {
    // Without this an empty list would make the upper bound of the clamp -1, below its lower
    // bound, which std::clamp does not allow.
    if (costs.empty()) return 0;
    // With prices 100, 200, 300, level 0 costs 100 and level 1 costs 200; level 2 and anything
    // above it give 300.
    return costs[static_cast<size_t>(std::clamp(level, 0, Top(costs)))];
}

void Show(engine::Ref<engine::GameObject>& part, bool on) {
    if (engine::GameObject* go = part.get()) go->SetActive(on);
}
}  // namespace

void PowerUpManager::Reflect(engine::TypeBuilder<PowerUpManager>& t) {
    // The ShowAd handlers are not registered here; buttons reach them through the pointers in
    // RowOf.
    t.Field("power_scale", &PowerUpManager::power_scale)
        .Field("power_time", &PowerUpManager::power_time)
        .Field("power_speed", &PowerUpManager::power_speed)
        .Field("lvl_power_scale", &PowerUpManager::lvl_power_scale)
        .Field("lvl_power_time", &PowerUpManager::lvl_power_time)
        .Field("lvl_power_speed", &PowerUpManager::lvl_power_speed)
        .Field("power_scale_amt", &PowerUpManager::power_scale_amt)
        .Field("power_time_amt", &PowerUpManager::power_time_amt)
        .Field("power_speed_amt", &PowerUpManager::power_speed_amt)
        .Field("Player", &PowerUpManager::Player)
        .Field("timer", &PowerUpManager::timer)
        .Field("virtualCamera", &PowerUpManager::virtualCamera)
        .Field("pref_scale", &PowerUpManager::pref_scale)
        .Field("pref_time", &PowerUpManager::pref_time)
        .Field("pref_speed", &PowerUpManager::pref_speed)
        .Field("coins", &PowerUpManager::coins)
        .Field("SizeButtonReward", &PowerUpManager::SizeButtonReward)
        .Field("TimerButtonReward", &PowerUpManager::TimerButtonReward)
        .Field("particleSystem", &PowerUpManager::particleSystem)
        .Field("menuManager", &PowerUpManager::menuManager)
        .Field("popupSize", &PowerUpManager::popupSize)
        .Field("popuptime", &PowerUpManager::popuptime)
        .Method("CheckPowerUps", &PowerUpManager::CheckPowerUps)
        .Method("OnPowerScaleButton", &PowerUpManager::OnPowerScaleButton)
        .Method("OnPowerTimeButton", &PowerUpManager::OnPowerTimeButton)
        .Method("ONPowerSpeedButton", &PowerUpManager::ONPowerSpeedButton)
        .Method("SetSize", &PowerUpManager::SetSize)
        .Method("SetTime", &PowerUpManager::SetTime)
        .Method("SetSpeed", &PowerUpManager::SetSpeed)
        .Method("OnRewardSizeClicked", &PowerUpManager::OnRewardSizeClicked)
        .Method("OnRewardTimeClicked", &PowerUpManager::OnRewardTimeClicked)
        .Method("RewardSize", &PowerUpManager::RewardSize)
        .Method("RewardTime", &PowerUpManager::RewardTime)
        .Method("PowerUpSound", &PowerUpManager::PowerUpSound);
}

void PowerUpManager::Start() {
    GameDataManager* store = GameDataManager::instance();
    // Comes before CheckPowerUps and Balance, which read the store's coins.
    if (store) store->LoadGameData();
    // These three are copies taken at the start. The methods below read the levels from the prefs
    // again, so a change to a copy does not affect them.
    pref_scale = engine::PlayerPrefs::GetInt(lvl_power_scale, 0);
    pref_time = engine::PlayerPrefs::GetInt(lvl_power_time, 0);
    pref_speed = engine::PlayerPrefs::GetInt(lvl_power_speed, 0);
    // Adds the effects of the stored levels to the values that player, camera and timer have at
    // this point.
    SetSize();
    SetTime();
    SetSpeed();
    CheckPowerUps();
    coins = Balance();
    // Every row follows the balance, whatever moved it (the coin offer, the wheel, a
    // purchase elsewhere): a row wired for an older balance offers the wrong thing.
    if (store) {
        // Captured in place of `this`: if the balance changes after the manager is gone, the
        // reference gives null and the call is dropped.
        engine::Ref<PowerUpManager> self(this);
        coinsListener_ = store->coinsChanged.AddListener([self](int) {
            if (PowerUpManager* m = self.get()) m->CheckPowerUps();
        });
    }
    for (engine::Button* b : {SizeButtonReward.get(), TimerButtonReward.get()})
        if (b) b->SetInteractable(true);
}

void PowerUpManager::OnDestroy() {
    // Ends the subscription made in Start by its stored handle.
    if (GameDataManager* store = GameDataManager::instance())
        store->coinsChanged.RemoveListener(coinsListener_);
}

// The row holds pointers into this manager, so it must not outlive it; code that answers later
// keeps the index and asks for the row again. Any index other than 0 and 1 gives the speed row.
PowerUpManager::Row PowerUpManager::RowOf(int index) {
    switch (index) {
        case 0:
            return {&power_scale,
                    &lvl_power_scale,
                    &power_scale_amt,
                    &PowerUpManager::SetSize,
                    &PowerUpManager::OnPowerScaleButton,
                    &PowerUpManager::ShowAdOnPowerScaleButton,
                    "Power Size button clicked"};
        case 1:
            return {&power_time,
                    &lvl_power_time,
                    &power_time_amt,
                    &PowerUpManager::SetTime,
                    &PowerUpManager::OnPowerTimeButton,
                    &PowerUpManager::ShowAdOnPowerTimeButton,
                    "Power Gain button clicked"};
        default:
            return {&power_speed,
                    &lvl_power_speed,
                    &power_speed_amt,
                    &PowerUpManager::SetSpeed,
                    &PowerUpManager::ONPowerSpeedButton,
                    &PowerUpManager::ShowAdONPowerSpeedButton,
                    "Power Speed button clicked"};
    }
}

void PowerUpManager::CheckPowerUps() {
    const int balance = Balance();
    Debug::Log("CHECKING COINS _________________" + engine::ToText(balance));
    for (int i = 0; i < 3; ++i) {
        Row row = RowOf(i);
        PowerUpButtons& c = *row.controls;
        // With prices 100, 200, 300 and level 1 the price is 200: a balance of 201 wires the coin
        // purchase, 200 the video. A finished row still shows a price or the offer, but its press
        // is turned away by the level check in the purchase methods.
        const int cost = CostAt(*row.costs, engine::PlayerPrefs::GetInt(*row.key, 0));
        // Only a balance above the price buys: at exactly the price the row offers the video.
        const bool paid = cost < balance;
        if (engine::Text* label = c.amount.get()) label->text = paid ? engine::ToText(cost) : "免费升级";
        Show(c.RawImage, paid);
        Show(c.ShowAdd, !paid);
        c.isShowUpgrade = !paid;
        if (engine::Button* b = c.button.get()) {
            // This method runs again after each balance change and upgrade. Without the removal
            // the handlers would pile up, and one press would run several of them, perhaps coins
            // and video together.
            b->onClick.RemoveAllListeners();
            engine::Ref<PowerUpManager> self(this);
            // Copied out of `row`, which ends with this pass of the loop, while the listener stays
            // on the button.
            auto action = paid ? row.paid : row.advert;
            b->onClick.AddListener([self, action] {
                if (PowerUpManager* m = self.get()) (m->*action)();
            });
        }
    }
}

void PowerUpManager::Buy(const Row& row) {
    const int level = engine::PlayerPrefs::GetInt(*row.key, 0);
    if (row.costs == &power_scale_amt)
        Debug::LogError("等级：" + engine::ToText(level) + "等级上限：" + engine::ToText(Top(*row.costs)));
    // With three prices the top level is 2, so a row at level 2 stops here and no coins are spent.
    if (level >= Top(*row.costs)) return;
    GameDataManager* store = GameDataManager::instance();
    const int cost = CostAt(*row.costs, level);
    // The row was wired for the last balance seen; a balance that has since dropped
    // below the price (spent elsewhere) must not go negative.
    // Paid and raised as one change, so that no ending of the process keeps the one
    // without the other.
    bool paid = false;
    engine::PlayerPrefs::WriteTogether([&] {
        // Without a store the spending is skipped and `paid` stays false, so the level is raised
        // only after SpendCoins has reported success.
        paid = store && store->SpendCoins(cost);
        if (paid) engine::PlayerPrefs::SetInt(*row.key, level + 1);
    });
    if (!paid) {
        // Wires the rows again for the current balance, so that the next press gets an offer that
        // fits it.
        CheckPowerUps();
        return;
    }
    // Runs after the writes, because the effect method it calls reads the new level back from the
    // prefs.
    Upgraded(row);
    Debug::Log(row.clickedLog);
}

void PowerUpManager::BuyWithVideo(const Row& row) {
    const int level = engine::PlayerPrefs::GetInt(*row.key, 0);
    if (row.costs == &power_scale_amt)
        Debug::LogError("等级：" + engine::ToText(level) + "等级上限：" + engine::ToText(Top(*row.costs)));
    if (level >= Top(*row.costs)) return;
    engine::Ref<PowerUpManager> self(this);
    // Key, index and top level are copied because the answer comes through a callback that may run
    // after this call has returned and the manager is gone. The callback then needs nothing from
    // `row`.
    const std::string key = *row.key;
    const int index = row.controls == &power_scale ? 0 : row.controls == &power_time ? 1 : 2;
    const int top = Top(*row.costs);
    VeskoSDK::VKSDKManager::Instance().ShowReward(
        [self, key, index, top] {
            PowerUpManager* m = self.get();
            // Two answers for one row (two taps before the first video closed) stop at the top level.
            const int now = engine::PlayerPrefs::GetInt(key, 0);
            // Example with top level 2 and two taps at level 1: the first answer stores 2, the
            // second reads 2 and returns.
            if (now >= top) return;
            // Stored even when the manager is gone, so the earned level is kept; the next Start
            // reads it and applies its effect.
            engine::PlayerPrefs::SetInt(key, now + 1);
            if (m) m->Upgraded(m->RowOf(index));
        },
        nullptr);
}

// Expects the new level to be stored already. The effect goes first, then the rows are wired for
// the next price and the menu text is refreshed.
void PowerUpManager::Upgraded(const Row& row) {
    (this->*row.apply)();
    if (engine::ParticleSystem* fx = particleSystem.get()) fx->Play();
    CheckPowerUps();
    if (MenuManager* menu = menuManager.get()) menu->UpdateText();
    PowerUpSound();
}

// The coin handlers differ only in the index, which must match the cases in RowOf: 0 size, 1 time,
// 2 speed. RowOf in turn points back to them, so a change of order has to be made in both places.
void PowerUpManager::OnPowerScaleButton() {
    Buy(RowOf(0));
}
void PowerUpManager::OnPowerTimeButton() {
    Buy(RowOf(1));
}
void PowerUpManager::ONPowerSpeedButton() {
    Buy(RowOf(2));
}
// The video handlers follow the same numbering. They exist as separate methods because a row
// stores its handlers as member pointers without arguments.
void PowerUpManager::ShowAdOnPowerScaleButton() {
    BuyWithVideo(RowOf(0));
}
void PowerUpManager::ShowAdOnPowerTimeButton() {
    BuyWithVideo(RowOf(1));
}
void PowerUpManager::ShowAdONPowerSpeedButton() {
    BuyWithVideo(RowOf(2));
}

void PowerUpManager::SetSize() {
    const int level = engine::PlayerPrefs::GetInt(lvl_power_scale, 0);
    if (engine::Text* label = power_scale.PowerUpLvl.get()) label->text = engine::ToText(level) + " 级";
    if (engine::GameObject* player = Player.get()) {
        engine::Transform* t = player->transform();
        // Each level counts for 0.1 on every axis: level 3 adds 0.3 to the scale the player has
        // when this is called.
        const float grow = static_cast<float>(level) * 0.1f;
        t->SetLocalScale(t->localScale() + engine::Vector3{grow, grow, grow});
    }
    // The camera offset rises by 0.5 per level, so level 3 adds 1.5. It is handled apart from the
    // player, so either may be missing without affecting the other.
    if (engine::VirtualCamera* cam = virtualCamera.get())
        cam->followOffset.y += static_cast<float>(level) * 0.5f;
}

void PowerUpManager::SetTime() {
    const int level = engine::PlayerPrefs::GetInt(lvl_power_time, 0);
    if (engine::Text* label = power_time.PowerUpLvl.get()) label->text = engine::ToText(level) + "级";
    if (Timer* t = timer.get()) {
        // Three per level are added to the present total, 12 at level 4, and the timer text is
        // then redrawn from the new total.
        t->totalTime += static_cast<float>(level) * 3;
        t->UpdateTimerText(t->totalTime);
    }
}

void PowerUpManager::SetSpeed() {
    const int level = engine::PlayerPrefs::GetInt(lvl_power_speed, 0);
    if (engine::Text* label = power_speed.PowerUpLvl.get()) label->text = engine::ToText(level) + "级";
    // The change is -0.2 per level, so level 5 lowers movespeed by 1. Without a player or its
    // PlayerControl only the label is updated.
    if (engine::GameObject* player = Player.get())
        if (auto* control = player->GetComponent<PlayerControl>())
            control->movespeed += static_cast<float>(level) * -0.2f;
}

void PowerUpManager::OnRewardSizeClicked() {
    Debug::Log("Reward Size");
    engine::Ref<PowerUpManager> self(this);
    // This boost comes from the callback alone and stores no level, unlike BuyWithVideo, so there
    // is nothing to keep if the manager is gone by then.
    VeskoSDK::VKSDKManager::Instance().ShowReward(
        [self] {
            if (PowerUpManager* m = self.get()) m->RewardSize();
        },
        nullptr);
    PowerUpSound();
}

void PowerUpManager::OnRewardTimeClicked() {
    Debug::Log("Reward Time");
    engine::Ref<PowerUpManager> self(this);
    // Works like the size offer: the extra time is added only when the callback runs and the
    // manager still exists.
    VeskoSDK::VKSDKManager::Instance().ShowReward(
        [self] {
            if (PowerUpManager* m = self.get()) m->RewardTime();
        },
        nullptr);
    PowerUpSound();
}

void PowerUpManager::RewardSize() {
    if (engine::ParticleSystem* fx = particleSystem.get()) fx->Play();
    if (engine::GameObject* player = Player.get()) {
        engine::Transform* t = player->transform();
        // A fixed step of 0.1, as much as SetSize adds at level 1. The stored level is not
        // touched, so a later Start does not bring this growth back.
        t->SetLocalScale(t->localScale() + engine::Vector3{0.1f, 0.1f, 0.1f});
    }
    PowerUpSound();
}

void PowerUpManager::RewardTime() {
    if (engine::ParticleSystem* fx = particleSystem.get()) fx->Play();
    // A flat 5, whatever the stored time level is, and not kept in the prefs.
    if (Timer* t = timer.get()) t->totalTime += 5;
    Debug::LogError("Rewarded Time");
    PowerUpSound();
}

void PowerUpManager::PowerUpSound() {
    // Shared by upgrades and video rewards; without a sound manager they go through silently.
    if (auto* sound = Mardel::SoundManager::Instance()) sound->PlaySound(sound->PlayLevelUp);
}
