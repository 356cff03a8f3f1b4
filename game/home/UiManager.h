#pragma once
// The start of a level: the start control turns movement and the countdown on, switches
// the corner button to its pause look and moves the home overlay's parts out of view.

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "game/home/MenuManager.h"
#include "game/round/PlayerControl.h"

class UiManager : public engine::Behaviour {
    VESKO_TYPE(UiManager, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<UiManager>& t);

    bool gameStarted = false;
    engine::Ref<engine::GameObject> BottomBanner;
    engine::Ref<engine::GameObject> Shopbutton;
    engine::Ref<engine::GameObject> magnetbutton;
    engine::Ref<engine::GameObject> timerbutton;
    engine::Ref<engine::GameObject> RewardButton;
    engine::Ref<MenuManager> menuManager;
    engine::Ref<PlayerControl> play;

    // The UiManager of the scene being played; null without one.
    static UiManager* instane();

    void Awake() override;
    void OnDestroy() override;

    void StartGame();
    void HideUi();
};
