#include "game/meta/wheel/FortuneWheelManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Reflect.h"
#include "engine/core/StringFormat.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "framework/utility/UtilityRandom.h"
#include "game/home/MenuManager.h"
#include "game/progress/GameDataManager.h"
#include "game/sound/SoundManager.h"
#include "sdk/VKSDKManager.h"

VESKO_REGISTER(FortuneWheelManager);

namespace {
void Click() {
    if (Mardel::SoundManager* sound = Mardel::SoundManager::Instance()) sound->PlayButtonSound(sound->button);
}

void Show(engine::GameObject* go, bool on) {
    if (go) go->SetActive(on);
}

GameDataManager* Store() {
    return GameDataManager::instance();
}

// Quintic smoothstep: starts and ends with zero speed and zero acceleration.
float Ease(float x) {
    return std::clamp(x * x * x * (x * (6 * x - 15) + 10), 0.f, 1.f);
}
}  // namespace

void FortuneWheelManager::Reflect(engine::TypeBuilder<FortuneWheelManager>& t) {
    t.Field("_isStarted", &FortuneWheelManager::_isStarted)
        .Field("_sectorsAngles", &FortuneWheelManager::_sectorsAngles)
        .Field("_finalAngle", &FortuneWheelManager::_finalAngle)
        .Field("_startAngle", &FortuneWheelManager::_startAngle)
        .Field("_currentLerpRotationTime", &FortuneWheelManager::_currentLerpRotationTime)
        .Field("TurnButton", &FortuneWheelManager::TurnButton)
        .Field("Circle", &FortuneWheelManager::Circle)
        .Field("CoinsDeltaText", &FortuneWheelManager::CoinsDeltaText)
        .Field("CoinsDeltaParent", &FortuneWheelManager::CoinsDeltaParent)
        .Field("CurrentCoinsText", &FortuneWheelManager::CurrentCoinsText)
        .Field("TurnCost", &FortuneWheelManager::TurnCost)
        .Field("CurrentCoinsAmount", &FortuneWheelManager::CurrentCoinsAmount)
        .Field("PreviousCoinsAmount", &FortuneWheelManager::PreviousCoinsAmount)
        .Field("LotteryExplainPlane", &FortuneWheelManager::LotteryExplainPlane)
        .Field("PowerUpManager", &FortuneWheelManager::PowerUpManager)
        .Method("TurnWheel", &FortuneWheelManager::TurnWheel)
        .Method("UpdateText", &FortuneWheelManager::UpdateText)
        .Method("ShowIntersByPause", &FortuneWheelManager::ShowIntersByPause)
        .Method("OpenLotteryExplainPlane", &FortuneWheelManager::OpenLotteryExplainPlane)
        .Method("RecoverButton", &FortuneWheelManager::RecoverButton);
}

int FortuneWheelManager::PrizeForAngle(int restAngle) {
    switch (restAngle) {
        case -45:
            return 0;
        case -90:
            return 2000;
        case -135:
            return 2;
        case -180:
            return 200;
        case -225:
            return 0;
        case -270:
            return 500;
        case -315:
            return 2000;
        case 0:
            return 1000;
        default:
            return 0;
    }
}

void FortuneWheelManager::Start() {
    SyncBalance();
}

void FortuneWheelManager::OnEnable() {
    // The balance may have moved while the panel was closed (an upgrade, the coin offer);
    // a spin priced against the old one could take the balance below zero.
    SyncBalance();
}

void FortuneWheelManager::SyncBalance() {
    GameDataManager* store = Store();
    CurrentCoinsAmount = PreviousCoinsAmount = store ? store->coins : 0;
    ShowTurnLook();
    UpdateText();
}

void FortuneWheelManager::ShowTurnLook() {
    engine::Button* button = TurnButton.get();
    if (!button) return;
    engine::Transform* t = button->transform();
    const bool paid = CurrentCoinsAmount >= TurnCost;
    if (t->childCount() > 0) Show(t->GetChild(0)->gameObject(), paid);
    if (t->childCount() > 1) Show(t->GetChild(1)->gameObject(), !paid);
}

void FortuneWheelManager::UpdateText() {
    GameDataManager* store = Store();
    if (engine::Text* label = CurrentCoinsText.get())
        label->text = MenuManager::CoinText(store ? store->coins : 0);
}

void FortuneWheelManager::Draw() {
    _sectorsAngles.clear();
    for (int i = 1; i <= 8; ++i) _sectorsAngles.push_back(45.f * static_cast<float>(i));
    const int index =
        VeskoFramework::Utility::Random::GetRandom(0, static_cast<int32_t>(_sectorsAngles.size()));
    _finalAngle = -(_sectorsAngles[static_cast<size_t>(index)] + kFullTurns);
}

void FortuneWheelManager::TurnWheel() {
    Click();
    // The control is switched off while the wheel turns; a call from code meanwhile
    // would restart the spin from mid-turn, so it waits too.
    if (_isStarted) return;
    if (CurrentCoinsAmount < TurnCost) {
        engine::Ref<FortuneWheelManager> self(this);
        VeskoSDK::VKSDKManager::Instance().ShowReward(
            [self] {
                if (FortuneWheelManager* wheel = self.get()) wheel->FreeTurn();
            },
            nullptr);
    } else {
        _currentLerpRotationTime = 0;
        Draw();
        _isStarted = true;
        PreviousCoinsAmount = CurrentCoinsAmount;
        CurrentCoinsAmount -= TurnCost;
        if (GameDataManager* store = Store()) {
            store->coins -= TurnCost;
            store->SaveGameData();
        }
        ShowDelta("-" + engine::ToText(TurnCost));
        StartDeltaHide();
        StartCountUp();
    }
    ShowTurnLook();
    UpdateText();
}

void FortuneWheelManager::FreeTurn() {
    // An answer that arrives while a spin is running (two taps before the first video
    // closed) must not restart it.
    if (_isStarted) return;
    _currentLerpRotationTime = 0;
    Draw();
    _isStarted = true;
    PreviousCoinsAmount = CurrentCoinsAmount;
    StartDeltaHide();
    StartCountUp();
}

void FortuneWheelManager::Update() {
    if (engine::Button* button = TurnButton.get()) {
        button->SetInteractable(!_isStarted);
        if (engine::Image* image = button->image()) image->color = {1, 1, 1, _isStarted ? 0.5f : 1.f};
    }
    if (!_isStarted) return;
    _currentLerpRotationTime += engine::Time::deltaTime();
    if (_currentLerpRotationTime > kSpinSeconds) {
        _currentLerpRotationTime = kSpinSeconds;
        _isStarted = false;
        _startAngle = std::fmod(_finalAngle, 360.f);
        GiveAwardByAngle();
        StartDeltaHide();
    }
    const float e = Ease(_currentLerpRotationTime / kSpinSeconds);
    if (engine::GameObject* wheel = Circle.get())
        wheel->transform()->SetLocalEulerAngles({0, 0, _startAngle + (_finalAngle - _startAngle) * e});
}

void FortuneWheelManager::OnDisable() {
    Settle();
}

void FortuneWheelManager::OnApplicationQuit() {
    // Before the objects go (the store among them), so the prize is still stored.
    Settle();
}

void FortuneWheelManager::Settle() {
    // Closing the panel, leaving the scene or quitting stops the frames and routines. A
    // spin already paid for must still pay its prize, and the label and upgrade rows must
    // not stay half counted.
    if (!_isStarted && !countUp_.IsRunning()) return;
    StopCoroutine(countUp_);
    StopCoroutine(deltaHide_);
    if (_isStarted) {
        _currentLerpRotationTime = kSpinSeconds;
        _isStarted = false;
        _startAngle = std::fmod(_finalAngle, 360.f);
        if (engine::GameObject* wheel = Circle.get())
            wheel->transform()->SetLocalEulerAngles({0, 0, _finalAngle});
        const int prize = PrizeForAngle(static_cast<int>(_startAngle));
        CurrentCoinsAmount += prize;
        if (GameDataManager* store = Store()) {
            store->coins += prize;
            store->SaveGameData();
        }
    }
    PreviousCoinsAmount = CurrentCoinsAmount;
    Show(CoinsDeltaParent.get(), false);
    UpdateText();
    ShowTurnLook();
    if (::PowerUpManager* rows = PowerUpManager.get()) rows->CheckPowerUps();
}

void FortuneWheelManager::GiveAwardByAngle() {
    RewardCoins(PrizeForAngle(static_cast<int>(_startAngle)));
}

void FortuneWheelManager::RewardCoins(int awardCoins) {
    CurrentCoinsAmount += awardCoins;
    ShowDelta("+" + engine::ToText(awardCoins));
    if (GameDataManager* store = Store()) {
        store->coins += awardCoins;
        store->SaveGameData();
    }
    StartCountUp();
}

void FortuneWheelManager::ShowDelta(const std::string& text) {
    if (engine::Text* label = CoinsDeltaText.get()) label->text = text;
    Show(CoinsDeltaParent.get(), true);
}

void FortuneWheelManager::StartDeltaHide() {
    // Only the latest delta decides when the holder goes: an older timer would cut a
    // newer text short.
    StopCoroutine(deltaHide_);
    deltaHide_ = StartCoroutine(HideDeltaLater());
}

void FortuneWheelManager::StartCountUp() {
    // A new count starts from where the shown balance should be; the older one would
    // otherwise end mid-way and jump the label to its own target.
    StopCoroutine(countUp_);
    countUp_ = StartCoroutine(CountUp());
}

engine::Routine FortuneWheelManager::HideDeltaLater() {
    co_await engine::WaitForSeconds(1);
    Show(CoinsDeltaParent.get(), false);
}

engine::Routine FortuneWheelManager::CountUp() {
    float elapsed = 0;
    while (elapsed < kCountUpSeconds) {
        const float share = std::min(elapsed / kCountUpSeconds, 1.f);
        const float shown = std::floor(static_cast<float>(PreviousCoinsAmount) +
                                       static_cast<float>(CurrentCoinsAmount - PreviousCoinsAmount) * share);
        if (engine::Text* label = CurrentCoinsText.get())
            label->text = engine::ToText(static_cast<int>(shown));
        elapsed += engine::Time::deltaTime();
        co_await engine::WaitForEndOfFrame();
    }
    PreviousCoinsAmount = CurrentCoinsAmount;
    UpdateText();
    // A prize can lift a short balance over the price (or a spin take it under): the
    // control must not keep offering a video for what is now a paid spin.
    ShowTurnLook();
    if (::PowerUpManager* rows = PowerUpManager.get()) rows->CheckPowerUps();
}

void FortuneWheelManager::ShowIntersByPause() {
    Click();
    VeskoSDK::VKSDKManager::Instance().ShowIntersByPause(0, nullptr, "");
}

engine::GameObject* FortuneWheelManager::CloseControl() const {
    engine::Transform* panel = transform();
    if (panel->childCount() < 3) return nullptr;
    engine::Transform* found = panel->GetChild(2)->Find("CloseFortuneWheelWindowButton");
    return found ? found->gameObject() : nullptr;
}

engine::GameObject* FortuneWheelManager::TurnGachaButton() const {
    engine::Transform* found = transform()->Find("TurnGachaButton");
    return found ? found->gameObject() : nullptr;
}

void FortuneWheelManager::OpenLotteryExplainPlane() {
    Click();
    Show(CloseControl(), false);
    Show(TurnGachaButton(), false);
    Show(LotteryExplainPlane.get(), true);
}

void FortuneWheelManager::RecoverButton() {
    Show(CloseControl(), true);
    Show(TurnGachaButton(), true);
}
