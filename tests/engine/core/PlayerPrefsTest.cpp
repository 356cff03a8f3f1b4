// The preferences facade across runtimes: what one run writes the next one reads.

#include <gtest/gtest.h>

#include <fstream>

#include "TestSupport.h"
#include "engine/core/Application.h"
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
