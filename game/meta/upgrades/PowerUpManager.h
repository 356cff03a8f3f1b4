#pragma once
// The permanent upgrades bought on the home overlay: size (a bigger player and a higher
// camera), time (a longer countdown) and speed. Each row has a stored level and a cost
// list; a row the balance does not cover offers its next level for a rewarded video.
// Two one-off rewards (more size, five more seconds) last for this visit of the scene.

#include <string>
#include <vector>

#include "engine/camera/VirtualCamera.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "game/home/MenuManager.h"
#include "game/meta/upgrades/PowerUpButtons.h"
#include "game/round/Timer.h"

class PowerUpManager : public engine::Behaviour {
    VESKO_TYPE(PowerUpManager, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<PowerUpManager>& t);

    PowerUpButtons power_scale, power_time, power_speed;
    std::string lvl_power_scale = "power_scale";
    std::string lvl_power_time = "power_power";
    std::string lvl_power_speed = "power_speed";
    std::vector<int> power_scale_amt, power_time_amt, power_speed_amt;
    engine::Ref<engine::GameObject> Player;
    engine::Ref<Timer> timer;
    engine::Ref<engine::VirtualCamera> virtualCamera;
    int pref_scale = 0, pref_time = 0, pref_speed = 0;
    int coins = 0;
    engine::Ref<engine::Button> SizeButtonReward;
    engine::Ref<engine::Button> TimerButtonReward;
    engine::Ref<engine::ParticleSystem> particleSystem;
    engine::Ref<MenuManager> menuManager;
    engine::Ref<engine::GameObject> popupSize, popuptime;

    void Start() override;
    void OnDestroy() override;

    void CheckPowerUps();
    void OnPowerScaleButton();
    void OnPowerTimeButton();
    void ONPowerSpeedButton();
    void SetSize();
    void SetTime();
    void SetSpeed();
    void OnRewardSizeClicked();
    void OnRewardTimeClicked();
    void RewardSize();
    void RewardTime();
    void PowerUpSound();

private:
    struct Row {
        PowerUpButtons* controls;
        const std::string* key;
        const std::vector<int>* costs;
        void (PowerUpManager::*apply)();
        void (PowerUpManager::*paid)();
        void (PowerUpManager::*advert)();
        const char* clickedLog;
    };
    Row RowOf(int index);
    void Buy(const Row& row);
    void BuyWithVideo(const Row& row);
    void Upgraded(const Row& row);
    void ShowAdOnPowerScaleButton();
    void ShowAdOnPowerTimeButton();
    void ShowAdONPowerSpeedButton();

    int coinsListener_ = 0;
};
