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
    if (GameDataManager* store = Store()) {
        engine::Ref<FortuneWheelManager> self(this);
        coinsListener_ = store->coinsChanged.AddListener([self](int) {
            // A spin's own change shows through its count-up; any other is shown at once.
            if (FortuneWheelManager* wheel = self.get(); wheel && !wheel->busy()) wheel->SyncBalance();
        });
    }
}

void FortuneWheelManager::OnDestroy() {
    if (GameDataManager* store = Store()) store->coinsChanged.RemoveListener(coinsListener_);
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

float FortuneWheelManager::DrawFinalAngle() {
    const int index = VeskoFramework::Utility::Random::GetRandom(0, 8);
    return -(45.f * static_cast<float>(index + 1) + kFullTurns);
}

int FortuneWheelManager::PrizeForFinalAngle(float finalAngle) {
    return PrizeForAngle(static_cast<int>(std::fmod(finalAngle, 360.f)));
}

int FortuneWheelManager::Draw() {
    _sectorsAngles.clear();
    for (int i = 1; i <= 8; ++i) _sectorsAngles.push_back(45.f * static_cast<float>(i));
    _finalAngle = DrawFinalAngle();
    return PrizeForFinalAngle(_finalAngle);
}

void FortuneWheelManager::TurnWheel() {
    Click();
    // The control is switched off while the wheel turns; a call from code meanwhile
    // would restart the spin from mid-turn, so it waits too.
    if (_isStarted) return;
    GameDataManager* store = Store();
    if (!store) return;
    if (store->coins < TurnCost) {
        engine::Ref<FortuneWheelManager> self(this);
        VeskoSDK::VKSDKManager::Instance().ShowReward(
            [self] {
                if (FortuneWheelManager* wheel = self.get()) {
                    wheel->FreeTurn();
                } else if (GameDataManager* later = Store()) {
                    // The wheel's scene has gone: the earned spin is drawn and paid unseen.
                    later->AddCoins(PrizeForFinalAngle(DrawFinalAngle()));
                }
            },
            nullptr);
    } else {
        // The cost and the prize are stored together when the spin starts; the turn and
        // the count-ups only show them, so nothing that ends the spin early (closing the
        // panel, leaving, the process being killed) can lose the prize.
        _currentLerpRotationTime = 0;
        const int before = store->coins;
        const int prize = Draw();
        _isStarted = true;  // first: the store's change below is this spin's, shown by it
        store->SpendCoins(TurnCost, prize);
        SpinSound();
        PreviousCoinsAmount = before;
        CurrentCoinsAmount = before - TurnCost;
        ShowDelta("-" + engine::ToText(TurnCost));
        StartDeltaHide();
        StartCountUp();
    }
    ShowTurnLook();
    // While it turns the label counts; the store already holds the prize.
    if (!_isStarted) UpdateText();
}

void FortuneWheelManager::SpinSound() {
    if (Mardel::SoundManager* sound = Mardel::SoundManager::Instance()) sound->PlaySound(sound->BoxRotate);
}

void FortuneWheelManager::FreeTurn() {
    GameDataManager* store = Store();
    if (!store) return;
    // An answer that arrives while a spin is running (two taps before the first video
    // closed) must not restart it, and one that arrives after the panel was closed has no
    // frames to turn in; either still earned its spin, which is paid unseen.
    if (_isStarted || !gameObject()->activeInHierarchy()) {
        const float end = DrawFinalAngle();
        store->AddCoins(PrizeForFinalAngle(end));
        if (!_isStarted) {
            _finalAngle = end;
            _startAngle = std::fmod(end, 360.f);
            if (engine::GameObject* wheel = Circle.get())
                wheel->transform()->SetLocalEulerAngles({0, 0, _startAngle});
        }
        return;
    }
    _currentLerpRotationTime = 0;
    const int prize = Draw();
    _isStarted = true;
    PreviousCoinsAmount = CurrentCoinsAmount;
    store->AddCoins(prize);
    SpinSound();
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

void FortuneWheelManager::Settle() {
    // Closing the panel, leaving the scene or quitting stops the frames and routines: the
    // prize is stored already, and the wheel and the label must not stay half way.
    if (!_isStarted && !countUp_.IsRunning()) return;
    StopCoroutine(countUp_);
    StopCoroutine(deltaHide_);
    if (_isStarted) {
        _currentLerpRotationTime = kSpinSeconds;
        _isStarted = false;
        _startAngle = std::fmod(_finalAngle, 360.f);
        if (engine::GameObject* wheel = Circle.get())
            wheel->transform()->SetLocalEulerAngles({0, 0, _finalAngle});
    }
    if (GameDataManager* store = Store()) CurrentCoinsAmount = store->coins;
    PreviousCoinsAmount = CurrentCoinsAmount;
    Show(CoinsDeltaParent.get(), false);
    UpdateText();
    ShowTurnLook();
    if (::PowerUpManager* rows = PowerUpManager.get()) rows->CheckPowerUps();
    if (MenuManager* menu = engine::FindObjectOfType<MenuManager>()) menu->ShowBalance();
}

void FortuneWheelManager::GiveAwardByAngle() {
    RewardCoins(PrizeForAngle(static_cast<int>(_startAngle)));
}

void FortuneWheelManager::RewardCoins(int awardCoins) {
    CurrentCoinsAmount += awardCoins;
    ShowDelta("+" + engine::ToText(awardCoins));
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
    // Mid-turn the label stays on the cost counted off: the store holds the prize already.
    if (_isStarted) {
        if (engine::Text* label = CurrentCoinsText.get())
            label->text = MenuManager::CoinText(CurrentCoinsAmount);
        co_return;
    }
    // At rest the panel settles on the store, whatever else paid in meanwhile.
    if (GameDataManager* store = Store()) CurrentCoinsAmount = PreviousCoinsAmount = store->coins;
    UpdateText();
    // A prize can lift a short balance over the price (or a spin take it under): the
    // control must not keep offering a video for what is now a paid spin.
    ShowTurnLook();
    if (::PowerUpManager* rows = PowerUpManager.get()) rows->CheckPowerUps();
    if (MenuManager* menu = engine::FindObjectOfType<MenuManager>()) menu->ShowBalance();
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
