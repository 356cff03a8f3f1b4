#pragma once
// The prize wheel of the home overlay: a spin costs TurnCost coins (or a rewarded video
// when the balance is short), turns the wheel five times and one of eight sectors further
// over four seconds and pays the prize of the sector it stops on. The sector is drawn, and
// the cost and the prize stored, when the spin starts; the turn and the panel's balance
// label (the cost counted off, then the prize counted on when the wheel stops) show it.

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/meta/upgrades/PowerUpManager.h"

class FortuneWheelManager : public engine::Behaviour {
    VESKO_TYPE(FortuneWheelManager, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<FortuneWheelManager>& t);

    // Seconds one spin takes, and the whole turns it makes before its sector angle.
    static constexpr float kSpinSeconds = 4;
    static constexpr float kFullTurns = 1800;
    // How long the balance label takes to count to a new balance.
    static constexpr float kCountUpSeconds = 0.5f;

    bool _isStarted = false;
    std::vector<float> _sectorsAngles;
    float _finalAngle = 0;
    float _startAngle = 0;
    float _currentLerpRotationTime = 0;
    engine::Ref<engine::Button> TurnButton;
    engine::Ref<engine::GameObject> Circle;
    engine::Ref<engine::Text> CoinsDeltaText;
    engine::Ref<engine::GameObject> CoinsDeltaParent;
    engine::Ref<engine::Text> CurrentCoinsText;
    int TurnCost = 300;
    int CurrentCoinsAmount = 0;
    int PreviousCoinsAmount = 0;
    engine::Ref<engine::GameObject> LotteryExplainPlane;
    engine::Ref<::PowerUpManager> PowerUpManager;

    // The coins paid for the rest angle a spin ends on (whole degrees, -315..0); 0 for any
    // other angle.
    static int PrizeForAngle(int restAngle);
    // The prize of a spin that ends on `finalAngle`.
    static int PrizeForFinalAngle(float finalAngle);

    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    void TurnWheel();
    void UpdateText();
    void ShowIntersByPause();
    void OpenLotteryExplainPlane();
    void RecoverButton();

    // True from the press of the spin control until the balance label has settled on the
    // prize (the last count-up has run and the upgrade rows are rewired).
    bool busy() const { return _isStarted || countUp_.IsRunning(); }
    // The prize of the spin under way, or of the last one.
    int spinPrize() const { return PrizeForFinalAngle(_finalAngle); }

private:
    void SyncBalance();
    void Settle();
    void ShowTurnLook();
    // Fills the sector angles and draws the end rotation; returns its prize.
    int Draw();
    static float DrawFinalAngle();
    void FreeTurn();
    static void SpinSound();
    void GiveAwardByAngle();
    void RewardCoins(int awardCoins);
    void StartCountUp();
    void StartDeltaHide();
    void ShowDelta(const std::string& text);
    engine::GameObject* CloseControl() const;
    engine::GameObject* TurnGachaButton() const;
    engine::Routine CountUp();
    engine::Routine HideDeltaLater();

    engine::Coroutine countUp_;
    engine::Coroutine deltaHide_;
    int coinsListener_ = 0;
};
