/*
 * Holds the player's numbers in memory and writes them to the preferences together after a change.
 * A coin change reports pending catches against the old balance, alters coins, lets CoinsStored
 * save and then notify listeners, and sends its own resource event last. Catches are stored the
 * same way but only add to caughtCoins_, which ReportCaughtCoins empties later. Loading has to
 * come before any change, because a save writes all six values and would replace stored progress
 * with the defaults.
 */
#include "game/progress/GameDataManager.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Reflect.h"
#include "engine/core/StringFormat.h"
#include "framework/utility/UtilityDebug.h"
#include "game/GameSingleton.h"
#include "game/home/LevelBoard.h"
#include "sdk/VK.h"
#include "sdk/services/analytics/DataAnalytics.h"

VESKO_REGISTER(GameDataManager);

namespace {
const char* kBossHealthKey = "BossHealth";
// The resource the events count, and what the game's own changes are called there.
const char* kCoinGoods = "coin";
const char* kCatchSource = "round_catch";
const char* kWinSource = "battle_win";
}  // namespace

// AddCoins is overloaded, so the cast is needed to pick the one-argument form for binding.
void GameDataManager::Reflect(engine::TypeBuilder<GameDataManager>& t) {
    t.Field("coins", &GameDataManager::coins)
        .Field("character", &GameDataManager::character)
        .Field("currentLevel", &GameDataManager::currentLevel)
        .Field("sizeUp", &GameDataManager::sizeUp)
        .Field("powerUp", &GameDataManager::powerUp)
        .Field("speedUp", &GameDataManager::speedUp)
        .Field("coins_key", &GameDataManager::coins_key)
        .Field("char_key", &GameDataManager::char_key)
        .Field("currentlevel_key", &GameDataManager::currentlevel_key)
        .Field("sizeup_key", &GameDataManager::sizeup_key)
        .Field("powerup_key", &GameDataManager::powerup_key)
        .Field("speedup_key", &GameDataManager::speedup_key)
        .Method("AddCoins", static_cast<void (GameDataManager::*)(int)>(&GameDataManager::AddCoins))
        .Method("RemoveCoins", &GameDataManager::RemoveCoins)
        .Method("SetCurrentLevel", &GameDataManager::SetCurrentLevel)
        .Method("AddChar", &GameDataManager::AddChar)
        .Method("AddSizeUp", &GameDataManager::AddSizeUp)
        .Method("AddSpeedUp", &GameDataManager::AddSpeedUp)
        .Method("AddPowerUp", &GameDataManager::AddPowerUp)
        .Method("LoadGameData", &GameDataManager::LoadGameData)
        .Method("SaveGameData", &GameDataManager::SaveGameData)
        .Method("SetBossHealth", &GameDataManager::SetBossHealth)
        .Method("UpdateGameUI", &GameDataManager::UpdateGameUI)
        .Method("DestroGame", &GameDataManager::DestroGame);
}

GameDataManager* GameDataManager::instance() {
    return GameSingleton<GameDataManager>::Get();
}

void GameDataManager::Awake() {
    if (!GameSingleton<GameDataManager>::Claim(this)) return;
    LoadGameData();
}

void GameDataManager::Start() {
    // Reads again what Awake loaded. Changes made through the methods in between are already
    // saved, so the reload keeps them, and listeners hear nothing if the balance is the same.
    if (instance() == this) LoadGameData();
}

void GameDataManager::OnDestroy() {
    // Only the live store reports; a duplicate leaving the scene has no catches to account for.
    if (instance() == this) ReportCaughtCoins();
    GameSingleton<GameDataManager>::Release(this);
}

void GameDataManager::OnApplicationPause(bool paused) {
    // A paused app can be ended without a quit callback, so waiting catches go out now. Resuming
    // needs nothing.
    if (paused && instance() == this) ReportCaughtCoins();
}

void GameDataManager::OnApplicationQuit() {
    if (instance() == this) ReportCaughtCoins();
}

void GameDataManager::ReportCoins(bool earned, int amount, int balance, int level, const std::string& action,
                                  const std::string& source) {
    // Drops empty events, such as a spin whose prize is 0 or a flush with no catches waiting.
    if (amount == 0) return;
    VeskoSDK::ConsumeOutput record;
    record.action = action;
    record.content = std::vector<VeskoSDK::ConsumeOutputContent>{{kCoinGoods, amount, balance}};
    record.level = level;
    record.source = source;
    VeskoSDK::VK::Analytics().ConsumeOutputEvent(
        std::move(record),
        earned ? VeskoSDK::ConsumeOutputEventType::output : VeskoSDK::ConsumeOutputEventType::cost);
}

void GameDataManager::ReportCaughtCoins() {
    const int caught = caughtCoins_;
    // Cleared before reporting, so a pause followed by a quit counts the same catches once.
    caughtCoins_ = 0;
    ReportCoins(true, caught, coins, currentLevel + 1, "get", kCatchSource);
}

void GameDataManager::LoadGameData() {
    const int before = coins;
    coins = engine::PlayerPrefs::GetInt(coins_key, 0);
    character = engine::PlayerPrefs::GetInt(char_key, 0);
    currentLevel = engine::PlayerPrefs::GetInt(currentlevel_key, 0);
    // The three counters start at 1 on a fresh profile, while coins, character and level start at
    // 0.
    sizeUp = engine::PlayerPrefs::GetInt(sizeup_key, 1);
    powerUp = engine::PlayerPrefs::GetInt(powerup_key, 1);
    speedUp = engine::PlayerPrefs::GetInt(speedup_key, 1);
    if (coins != before) coinsChanged.Invoke(coins);
}

void GameDataManager::SaveGameData() {
    // One change: a win moves the level and the coins at once, and the process ending
    // between the two would leave the level paid but still to play.
    engine::PlayerPrefs::WriteTogether([this] {
        engine::PlayerPrefs::SetInt(coins_key, coins);
        engine::PlayerPrefs::SetInt(char_key, character);
        engine::PlayerPrefs::SetInt(currentlevel_key, currentLevel);
        engine::PlayerPrefs::SetInt(sizeup_key, sizeUp);
        engine::PlayerPrefs::SetInt(speedup_key, speedUp);
        engine::PlayerPrefs::SetInt(powerup_key, powerUp);
    });
}

// Expects coins to hold the new balance already and `before` the old one. The save runs even when
// they are equal, since a win with no reward still has a new level to keep; only the notification
// is skipped.
void GameDataManager::CoinsStored(int before) {
    SaveGameData();
    if (coins != before) coinsChanged.Invoke(coins);
}

void GameDataManager::AddCoins(int amount) {
    AddCoins(amount, "get", kGameSource);
}

void GameDataManager::AddCoins(int amount, const std::string& action, const std::string& source) {
    // Must precede the change, because the catches' event carries the current balance. With 100
    // coins and three catches of 5, it reports 15 leaving 115; adding 200 then reports 200 leaving
    // 315.
    ReportCaughtCoins();
    const int before = coins;
    coins += amount;
    CoinsStored(before);
    ReportCoins(true, amount, coins, currentLevel + 1, action, source);
}

void GameDataManager::CollectCoins(int amount) {
    const int before = coins;
    coins += amount;
    CoinsStored(before);
    caughtCoins_ += amount;
}

void GameDataManager::RemoveCoins(int amount) {
    ReportCaughtCoins();
    const int before = coins;
    coins -= amount;
    CoinsStored(before);
    ReportCoins(false, amount, coins, currentLevel + 1, "cost", kGameSource);
}

bool GameDataManager::SpendCoins(int cost, int gain) {
    return SpendCoins(cost, gain, kGameSource);
}

bool GameDataManager::SpendCoins(int cost, int gain, const std::string& source) {
    // Only the cost is checked: 250 coins cannot pay 300 even if the gain would be 2000.
    if (coins < cost) return false;
    ReportCaughtCoins();
    const int before = coins;
    // One assignment means listeners hear one final balance. From 500 with cost 300 and gain 200
    // they get 400, while the events show 300 spent leaving 200, then 200 earned leaving 400.
    coins = coins - cost + gain;
    CoinsStored(before);
    ReportCoins(false, cost, before - cost, currentLevel + 1, "cost", source);
    ReportCoins(true, gain, coins, currentLevel + 1, "get", source);
    return true;
}

void GameDataManager::WinLevel(int reward) {
    ReportCaughtCoins();
    const int before = coins;
    // currentLevel counts from 0, so the number is taken before the increment. At currentLevel 4
    // the reward is counted to level 5, and the board then receives 6.
    const int won = currentLevel + 1;
    ++currentLevel;
    coins += reward;
    CoinsStored(before);
    // Counted to the level that paid it, not the one it opens.
    ReportCoins(true, reward, coins, won, "get", kWinSource);
    // Once the win is stored: the board then shows what the player keeps.
    LevelBoard::Upload(currentLevel + 1);
}

void GameDataManager::SetCurrentLevel(int level) {
    currentLevel = level;
    SaveGameData();
}

// Replaces the stored index; nothing accumulates.
void GameDataManager::AddChar(int CurrentCharacterIndex) {
    character = CurrentCharacterIndex;
    SaveGameData();
}

void GameDataManager::AddSizeUp() {
    ++sizeUp;
    SaveGameData();
}

void GameDataManager::AddSpeedUp() {
    ++speedUp;
    SaveGameData();
}

void GameDataManager::AddPowerUp() {
    ++powerUp;
    SaveGameData();
}

void GameDataManager::SetBossHealth(float Health) {
    // The round is over: its catches are reported before the battle.
    ReportCaughtCoins();
    // Kept under its own key outside SaveGameData, so ordinary saves never touch it.
    engine::PlayerPrefs::SetFloat(kBossHealthKey, Health);
    engine::PlayerPrefs::Save();
}

float GameDataManager::GetBossHealth() const {
    // Gives 0 when nothing was stored, and BossHealthForBattle accepts that as a valid value
    // rather than using its fallback.
    return engine::PlayerPrefs::GetFloat(kBossHealthKey, 0);
}

int GameDataManager::BossHealthForBattle(int fallback) const {
    const float stored = GetBossHealth();
    // Converting anything outside the int range is undefined (on x86 it comes out as the
    // lowest int: a boss beaten on its first frame).
    constexpr float kLimit = 2147483648.f;  // 2^31, exactly representable
    // The lower bound is included because -2^31 is itself an int; the upper is excluded because
    // the largest int is 2^31 - 1. Fractions are cut toward zero, so 249.9 becomes 249.
    if (std::isfinite(stored) && stored >= -kLimit && stored < kLimit)
        return static_cast<int>(std::trunc(stored));
    VeskoFramework::Utility::Debug::LogWarning("BossHealth " + engine::ToText(stored) +
                                               " is damaged; the battle starts from " +
                                               engine::ToText(fallback));
    return fallback;
}

void GameDataManager::DestroGame() {
    // Destroying the object leads to OnDestroy, which reports waiting catches and gives up the
    // singleton claim.
    engine::Destroy(gameObject());
}
