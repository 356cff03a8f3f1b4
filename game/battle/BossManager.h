#pragma once
// The battle's controller: sets the scene up (cameras, ammunition buttons, coin label,
// skin, music), shows the win and lose panels, pays the reward and advances the level at
// the win (a count-up then shows the reward), offers a doubled reward for a rewarded
// video and leads on. It reports the level's win or fail to the event analytics, a fail
// with the share of the boss's health the player took.

#include <string>
#include <vector>

#include "engine/camera/VirtualCamera.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/battle/AmmoButtons.h"

class AmmoManager;

class BossManager : public engine::Behaviour {
    VESKO_TYPE(BossManager, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<BossManager>& t);

    // Their order is the turret's projectile index.
    std::vector<AmmoButtons> ammoButton;
    engine::Ref<engine::GameObject> GameWin;
    engine::Ref<engine::GameObject> GameOver;
    engine::Ref<engine::Text> coinText;
    engine::Ref<engine::Text> RewardCoin;
    engine::Ref<engine::Button> RewardButton;
    engine::Ref<engine::VirtualCamera> camera1;
    engine::Ref<engine::VirtualCamera> camera2;
    bool isGameOver = false;
    // This battle's coin reward: the rounds held when it started.
    int healthPoints = 0;
    int PreviousCoinsAmount = 0;
    engine::Ref<engine::GameObject> Nuke;
    std::vector<engine::Ref<engine::GameObject>> PlayerSkins;
    std::string SELECTED_CHARACTER_KEY = "selectedCharacter";

    // Seconds before the count-up starts and its length.
    static constexpr float kCountUpDelay = 2.f;
    static constexpr float kCountUpSeconds = 0.5f;
    // Seconds from the loss to the lose panel, and from either outcome to the level music.
    static constexpr float kOutcomePause = 1.5f;

    void Start() override;

    void ShowWinUI();
    void ShowGameOver();
    void OnDoubleGoldCoinsButtonClicked();
    void NextLevel();
    void GotoMenu();
    void UpdateText(int name);
    void ButtonActivate();

    // The count-up has shown the whole reward (paid since the win).
    bool rewardShown() const { return rewardShown_; }

private:
    void ChooseAmmoWithRounds(AmmoManager& ammo);
    // The share (0 to 1) of its starting health the boss of this battle has lost.
    float BossDamageShare() const;
    engine::Routine CountUp();
    engine::Routine GameMusicLater();
    engine::Routine GameOverLater();

    bool rewardShown_ = false;
};
