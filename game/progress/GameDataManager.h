#pragma once
// The player's progress store: coins, the level to play next and the legacy counters,
// mirrored into the preferences. One store lives for the whole process and survives
// scene loads; it also hands the boss's health from the level to the battle.

#include <string>

#include "engine/core/Behaviour.h"

class GameDataManager : public engine::Behaviour {
    VESKO_TYPE(GameDataManager, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<GameDataManager>& t);

    int coins = 0;
    int character = 0;
    int currentLevel = 0;
    int sizeUp = 1;
    int powerUp = 1;
    int speedUp = 1;

    std::string coins_key = "Coins";
    std::string char_key = "CurrentCharacterIndex";
    std::string currentlevel_key = "CurrentLevel";
    std::string sizeup_key = "Size";
    std::string powerup_key = "Power";
    std::string speedup_key = "Speed";

    // The live store of this process; null before one exists.
    static GameDataManager* instance();

    // A duplicate leaves at once; the surviving store loads here, so that every
    // component's first frame (the level loader's above all) already sees the values.
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void LoadGameData();
    void SaveGameData();
    void AddCoins(int amount);
    void RemoveCoins(int amount);
    void SetCurrentLevel(int level);
    void AddChar(int CurrentCharacterIndex);
    void AddSizeUp();
    void AddSpeedUp();
    void AddPowerUp();
    int GetCoins() const { return coins; }
    int GetChar() const { return character; }
    int GetCurrentLevel() const { return currentLevel; }
    // Stored and flushed to disk at once: the battle must find it after a crash too.
    void SetBossHealth(float Health);
    float GetBossHealth() const;
    void UpdateGameUI() {}
    void DestroGame();
};
