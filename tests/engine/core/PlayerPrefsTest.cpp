// The preferences facade across runtimes: what one run writes the next one reads.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/PrefsStore.h"

using namespace engine;

TEST(PlayerPrefsTest, ValuesSurviveIntoTheNextRuntimeOnTheSameDataDirectory) {
    auto dir = enginetest::TempDir("prefs-runs");
    {
        // The inner scope ends this runtime before the next one opens the same directory, so the
        // values can only arrive through the stored data.
        Runtime rt(enginetest::QuietOptions(dir));
        EXPECT_EQ(Application::persistentDataPath(), dir.string());
        PlayerPrefs::SetInt("Coins", 250);
        PlayerPrefs::SetFloat("Volume", 0.75f);
        PlayerPrefs::SetString("selectedCharacter", "忍者");
    }
    {
        Runtime rt(enginetest::QuietOptions(dir));
        EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 250);
        EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("Volume"), 0.75f);
        EXPECT_EQ(PlayerPrefs::GetString("selectedCharacter"), "忍者");
        // "Volume" holds a float. Asking for an int does not convert 0.75 to 0 but returns the
        // caller's default.
        EXPECT_EQ(PlayerPrefs::GetInt("Volume", -1), -1) << "another type reads as the default";
        PlayerPrefs::DeleteAll();
    }
    // Built without a directory argument, this runtime must not see keys from the runs above.
    Runtime fresh(enginetest::QuietOptions());
    EXPECT_FALSE(PlayerPrefs::HasKey("Coins")) << "another data directory is another device";
}

// A row that a foreign or damaged writer left with a value that does not fit its type reads
// as absent, said once naming the key; every other key keeps its value.
TEST(PlayerPrefsTest, MalformedRowReadsAsAbsentWithOneLineAndHidesNoOtherKey) {
    struct Case {
        const char* key;
        const char* row;  // type, value
    };
    const std::vector<Case> cases = {
        {"Coins", "1, 'lots'"},       // an int holding text
        {"Volume", "2, 0.5"},         // a float held as REAL, not its bits
        {"Big", "1, 1099511627776"},  // an int past 32 bits
        {"Name", "0, x'00ff'"},       // a string held as a blob
        {"Unknown", "7, 1"},          // a type this build does not know
    };
    auto dir = enginetest::TempDir("prefs-malformed");
    {
        PrefsStore store(PrefsStore::PathIn(dir));
        store.SetInt("CurrentLevel", 20);
        store.SetString("selectedCharacter", "Ninja");
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(PrefsStore::PathIn(dir).c_str(), &db), SQLITE_OK);
    for (const auto& c : cases) {
        const std::string sql = std::string("INSERT INTO prefs VALUES('") + c.key + "', " + c.row + ")";
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    }
    sqlite3_close(db);

    Runtime rt(enginetest::QuietOptions(dir));
    LogCapture log(rt.log());
    for (int read = 0; read < 2; ++read) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.key);
            EXPECT_EQ(PlayerPrefs::GetInt(c.key, -3), -3);
            EXPECT_EQ(PlayerPrefs::GetFloat(c.key, 2.5f), 2.5f);
            EXPECT_EQ(PlayerPrefs::GetString(c.key, "dflt"), "dflt");
            EXPECT_FALSE(PlayerPrefs::HasKey(c.key));
        }
    }
    EXPECT_EQ(PlayerPrefs::GetInt("CurrentLevel"), 20);
    EXPECT_EQ(PlayerPrefs::GetString("selectedCharacter"), "Ninja");
    EXPECT_EQ(log.Entries().size(), cases.size()) << testing::PrintToString(log.Messages());
    for (const auto& c : cases) EXPECT_EQ(log.Count(std::string("\"") + c.key + "\""), 1) << c.key;

    PlayerPrefs::SetInt("Coins", 5);  // a write replaces the bad row
    EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 5);
}
