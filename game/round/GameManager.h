#pragma once
// The level's controller: counts the collectibles left every frame, sums their damage
// shortly after the start, and ends the level once (no collectible left, or the
// countdown ran out) by storing the boss's health and loading the battle a second later.
// It reports the level's start to the event analytics when play begins; the battle
// reports its win or fail.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/battle/AmmoManager.h"

class GameManager : public engine::Behaviour {
    VESKO_TYPE(GameManager, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<GameManager>& t);

    int count = 0;
    int totalAmmo = 0;
    bool iSGameStarted = false;
    engine::Ref<AmmoManager> powerUpManager;
    float totalDamage = 0;
    bool isGameEnd = false;

    // The mode the level events name: the game has one.
    static constexpr const char* kLevelMode = "normal";

    // The controller of the level being played; null between levels.
    static GameManager* instance();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void GameEnd();
    void Restart();
    void Menu();
    void PlayButton();

private:
    engine::Routine SumDamageLater();
    engine::Routine LoadBattleLater();

    bool itemsCounted_ = false;
    bool startReported_ = false;
};
