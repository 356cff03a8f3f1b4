#pragma once
// The player's progress store: coins, the level to play next and the legacy counters,
// mirrored into the preferences. One store lives for the whole process and survives
// scene loads; it also hands the boss's health from the level to the battle.
//
// The store is the one owner of the coin balance: every screen reads it here and changes
// it through AddCoins / SpendCoins, which store the new balance at once and then tell
// coinsChanged, so that labels and offers follow whatever changed it (an advert answered
// after its screen has gone included). A copy kept elsewhere would be written back over
// a newer balance.

#include <string>

#include "engine/core/ActionEvent.h"
#include "engine/core/Behaviour.h"

class GameDataManager : public engine::Behaviour {
    VESKO_TYPE(GameDataManager, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<GameDataManager>& t);

    // Read it freely; change it only through the operations below.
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

    // Runs after every change of the balance, once it is stored, with the new balance.
    engine::ActionEvent<int> coinsChanged;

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
    // No check against the balance: callers that may not go below zero use SpendCoins.
    void RemoveCoins(int amount);
    // Pays `cost` and takes `gain` in one stored change (a wheel spin and its prize), so
    // that no moment exists where one is stored without the other. False, and nothing
    // changes, when the balance is below the cost.
    bool SpendCoins(int cost, int gain = 0);
    // A won battle: the next level and the battle's reward, stored together.
    void WinLevel(int reward);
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
    // The stored health as the battle's whole number. A value no level can leave (not a
    // number, infinite, or beyond the 32-bit range) is damaged data: it is logged once and
    // `fallback` is used instead.
    int BossHealthForBattle(int fallback) const;
    void UpdateGameUI() {}
    void DestroGame();

private:
    void CoinsStored(int before);
};
