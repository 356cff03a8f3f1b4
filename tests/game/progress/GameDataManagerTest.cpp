// The progress store on the player's real preferences: what it loads and what its saves
// write back.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "TestFiles.h"
#include "TestRuntime.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PrefsStore.h"
#include "engine/core/Runtime.h"
#include "game/progress/GameDataManager.h"
#include "tests/game/support/GameLaunch.h"

// A won level moves the level and pays the reward in one commit of the store, so that the
// process ending at any point keeps both or neither: never a level paid and still to play.
TEST(GameDataManagerTest, WonLevelReachesTheStoreAsOneCommit) {
    const auto dir = vesko::test::TempDir("progress-win");
    const auto file = engine::PrefsStore::PathIn(dir);
    {
        engine::PrefsStore store(file);
        store.SetInt("CurrentLevel", 20);
        store.SetInt("Coins", 40);
    }
    engine::Runtime rt(vesko::test::QuietOptions(dir));
    auto* progress = engine::GameObject::Create("GameDataManager")->AddComponent<GameDataManager>();
    rt.Step(1.0 / 60);
    const vesko::test::StoreCommits commits(dir);
    progress->WinLevel(100);
    EXPECT_EQ(commits.Since(), 1);
    engine::PrefsStore other(file);
    EXPECT_EQ(other.GetInt("CurrentLevel"), 21);
    EXPECT_EQ(other.GetInt("Coins"), 140);
}

// One unreadable value must not cost the player the rest of the progress: the store loads
// every other key, and its first save keeps the level and the counters.
TEST(GameDataManagerTest, MalformedCoinsRowKeepsTheLevelAndCountersThroughTheFirstSave) {
    const auto dir = vesko::test::TempDir("progress-malformed");
    const auto file = engine::PrefsStore::PathIn(dir);
    {
        engine::PrefsStore store(file);
        store.SetInt("CurrentLevel", 20);
        store.SetInt("Size", 3);
        store.SetInt("Power", 2);
        store.SetInt("Speed", 4);
        store.SetInt("CurrentCharacterIndex", 1);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "INSERT INTO prefs VALUES('Coins', 1, 'lots')", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    {
        engine::Runtime rt(vesko::test::QuietOptions(dir));
        engine::LogCapture log(rt.log());
        auto* progress = engine::GameObject::Create("GameDataManager")->AddComponent<GameDataManager>();
        rt.Step(1.0 / 60);
        EXPECT_EQ(progress->coins, 0);
        EXPECT_EQ(progress->currentLevel, 20);
        EXPECT_EQ(progress->sizeUp, 3);
        EXPECT_EQ(progress->powerUp, 2);
        EXPECT_EQ(progress->speedUp, 4);
        EXPECT_EQ(progress->character, 1);
        EXPECT_EQ(log.Count("\"Coins\""), 1) << testing::PrintToString(log.Messages());
        progress->AddCoins(5);
    }
    engine::PrefsStore after(file);
    EXPECT_EQ(after.GetInt("CurrentLevel"), 20);
    EXPECT_EQ(after.GetInt("Size"), 3);
    EXPECT_EQ(after.GetInt("Power"), 2);
    EXPECT_EQ(after.GetInt("Speed"), 4);
    EXPECT_EQ(after.GetInt("Coins"), 0 + 5);
}
