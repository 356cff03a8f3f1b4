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
//
// Each change of the balance is also reported to the event analytics as a resource
// event (output for coins earned, cost for coins spent) naming what moved it. Coins of
// the round's catches come five at a time, so they are reported together: one output
// event when the round hands over to the battle (SetBossHealth), or earlier when another
// change, a pause or the quit comes first.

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
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    void LoadGameData();
    void SaveGameData();
    // What the resource events name for a change whose caller says nothing more.
    static constexpr const char* kGameSource = "game";

    void AddCoins(int amount);
    // `action` and `source` name the earning in its resource event ("get", "video_get";
    // where the coins come from).
    void AddCoins(int amount, const std::string& action, const std::string& source);
    // A catch's coins: stored at once like AddCoins, reported with the round's others.
    void CollectCoins(int amount);
    // No check against the balance: callers that may not go below zero use SpendCoins.
    void RemoveCoins(int amount);
    // Pays `cost` and takes `gain` in one stored change (a wheel spin and its prize), so
    // that no moment exists where one is stored without the other. False, and nothing
    // changes, when the balance is below the cost.
    bool SpendCoins(int cost, int gain = 0);
    bool SpendCoins(int cost, int gain, const std::string& source);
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
    // One resource event of `amount` coins, leaving `balance`, counted to `level`.
    void ReportCoins(bool earned, int amount, int balance, int level, const std::string& action,
                     const std::string& source);
    // Reports the catches' coins not yet reported.
    void ReportCaughtCoins();

    int caughtCoins_ = 0;
};
