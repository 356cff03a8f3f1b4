// The SDK's local store wrapper: the game-name prefix rule, typed reads with defaults,
// and deletion.

#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <filesystem>
#include <string>

#include "TestFiles.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Runtime.h"
#include "sdk/SDKConfig.h"
#include "sdk/VK.h"
#include "sdk/services/storage/StoragerManager.h"

using namespace VeskoSDK;
using engine::PlayerPrefs;

namespace {

std::filesystem::path TempDir() {
    return vesko::test::TempDir("storager");
}

class Storager : public ::testing::Test {
protected:
    // PlayerPrefs works on the running Runtime, so the options are filled in first and the Runtime
    // is created before a test body runs.
    Storager() {
        engine::RuntimeOptions o;
        o.console = false;
        o.dataDir = TempDir();
        o.resourcesDir = VESKO_SOURCE_DIR "/resources";
        rt = std::make_unique<engine::Runtime>(o);
    }
    // Owned by the fixture, which gtest creates anew for each test. The Runtime therefore lasts
    // for one test and ends with it.
    std::unique_ptr<engine::Runtime> rt;
};

}  // namespace

TEST_F(Storager, PrefixRuleDecidesTheStoredKey) {
    // The name is joined to the key with no separator: G1 and vk_login_times give
    // G1vk_login_times. With the switch on and an empty name the bare key remains.
    struct Case {
        bool addPrefix;
        const char* gameName;
        const char* storedKey;
    } cases[] = {
        {false, "G1", "vk_login_times"},
        {true, "G1", "G1vk_login_times"},
        {true, "", "vk_login_times"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedKey);
        // The first and third cases use the same stored key, so an old value could hide a failed
        // write. The first case would also break the check in the second that the bare key is
        // absent.
        PlayerPrefs::DeleteAll();
        SDKConfig::ArchivesAddPrefix() = c.addPrefix;
        SDKConfig::GameName() = c.gameName;
        StoragerManager& store = VK::Storager();
        EXPECT_EQ(&store, &StoragerManager::Instance());
        store.SetInt(store.vk_login_times, 3);
        // Reads past the wrapper to see the real key. The default of -1 differs from the 3
        // written, so a wrong key cannot pass.
        EXPECT_EQ(PlayerPrefs::GetInt(c.storedKey, -1), 3);
        EXPECT_EQ(store.GetInt(store.vk_login_times, 0), 3);
        EXPECT_TRUE(store.HasKey(store.vk_login_times));
        if (std::string(c.storedKey) != "vk_login_times") {
            EXPECT_FALSE(PlayerPrefs::HasKey("vk_login_times"));
        }
    }
}

TEST_F(Storager, KeysWrittenUnderOneRuleAreNotSeenUnderTheOther) {
    StoragerManager& store = StoragerManager::Instance();
    SDKConfig::GameName() = "G1";
    SDKConfig::ArchivesAddPrefix() = false;
    store.SetString(store.vk_cur_login_date, "2024-05-01");
    // From here the lookup goes to G1vk_cur_login_date. The value under the bare key is hidden,
    // not removed, as the last check shows.
    SDKConfig::ArchivesAddPrefix() = true;
    EXPECT_FALSE(store.HasKey(store.vk_cur_login_date));
    EXPECT_EQ(store.GetString(store.vk_cur_login_date), "");
    EXPECT_EQ(store.GetString(store.vk_cur_login_date, "none"), "none");
    // Keys given as plain text follow the prefix rule just like the named ones.
    store.SetFloat("rank_score", 2.5f);
    SDKConfig::ArchivesAddPrefix() = false;
    EXPECT_FALSE(store.HasKey("rank_score"));
    EXPECT_EQ(store.GetFloat("rank_score", -1.f), -1.f);
    EXPECT_EQ(store.GetString(store.vk_cur_login_date), "2024-05-01");
}

TEST_F(Storager, TypedReadsDefaultsAndDeletion) {
    StoragerManager& store = StoragerManager::Instance();
    EXPECT_EQ(store.GetInt(store.vk_login_days, 0), 0) << "never written: the caller's default";
    // A second default on the same key shows that the first read did not store its own default of
    // 0.
    EXPECT_EQ(store.GetInt(store.vk_login_days, 9), 9);
    store.SetString("rank_city", "杭州");
    store.SetFloat("rank_score", 0.25f);
    EXPECT_EQ(store.GetString("rank_city"), "杭州");
    EXPECT_EQ(store.GetFloat("rank_score"), 0.25f);
    // The same write twice keeps the latest value.
    store.SetInt(store.rewardTime, 1);
    store.SetInt(store.rewardTime, 2);
    // Read by the key text, which differs from the member name: rewardTime stands for
    // vk_show_reward_times.
    EXPECT_EQ(PlayerPrefs::GetInt("vk_show_reward_times"), 2);

    store.DeleteKey("rank_city");
    EXPECT_FALSE(store.HasKey("rank_city"));
    // Deleting a key that was never written must be harmless.
    store.DeleteKey("never_written");
    EXPECT_EQ(store.GetString("rank_score", "x"), "x") << "a value of another type reads as the default";
    EXPECT_EQ(store.GetFloat("rank_score"), 0.25f) << "deleting another key leaves this one";
}
