// A runtime always starts on a usable preferences store and keeps it through failures: a
// damaged file is kept aside and a fresh store started; a folder that cannot be written, a
// store that cannot be opened and a full disk run on a copy in memory; a write the file
// refuses mid-session goes on in memory. Real failures only: permissions bound by running
// as "nobody", a file size limit, a small disk of the test's own.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "TestChild.h"
#include "TestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/PrefsStore.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Directory iteration has no fixed order, so callers rely only on the number of files found, or on
// the single entry when there is just one.
std::vector<fs::path> KeptAside(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().starts_with("prefs.sqlite.damaged-")) out.push_back(e.path());
    return out;
}

using vesko::test::InChild;

constexpr int kNoPrivateDisk = 77;

// In a child: a small disk of its own (a tmpfs in a private mount namespace) on `dir`.
// False where the process may not mount (not root, or a confined container).
bool MountSmallDisk(const fs::path& dir) {
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=512k") == 0;
}

// Writes a file until the disk holding `dir` has no space left.
void FillDisk(const fs::path& dir) {
    const int fd = ::open((dir / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string block(4096, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    ::close(fd);
}

void SeedProgress(const fs::path& dir) {
    PrefsStore store(PrefsStore::PathIn(dir));
    store.SetInt("Coins", 40);
    store.SetInt("CurrentLevel", 20);
    store.SetString("selectedCharacter", "Ninja");
}

// Runs `body` in a child that cannot write `dir` and returns its exit status.
int InReadOnlyFolder(const fs::path& dir, const std::function<int()>& body) {
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const int status = InChild(body, true);
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
    return status;
}

}  // namespace

TEST(PrefsRecoveryTest, DamagedStoreIsKeptAsideAndTheGameStartsFresh) {
    auto dir = enginetest::TempDir("prefs-damaged");
    const std::string garbage = std::string(3000, 'G') + " not a database";
    std::ofstream(PrefsStore::PathIn(dir), std::ios::binary) << garbage;
    {
        Runtime rt(enginetest::QuietOptions(dir));
        LogCapture log(rt.log());
        EXPECT_EQ(PlayerPrefs::GetInt("Coins", -1), -1);
        PlayerPrefs::SetInt("Coins", 15);
        EXPECT_TRUE(log.Contains("kept as")) << testing::PrintToString(log.Messages());
        EXPECT_TRUE(log.Contains("a fresh store was started"));
        // Both the read and the write above touch the store, but the damage is reported a single
        // time.
        EXPECT_EQ(log.Entries().size(), 1u) << "said once";
    }
    const auto aside = KeptAside(dir);
    // Fatal on failure, because the next line indexes the first entry.
    ASSERT_EQ(aside.size(), 1u);
    std::ifstream in(aside[0], std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage)
        << "the damaged file is kept as it was";
    Runtime next(enginetest::QuietOptions(dir));
    EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 15) << "the fresh store is a real, lasting one";
    fs::remove_all(dir);
}

// A store opened on its own thread while the first scene loads is the same store, with
// the same care for a damaged file; a runtime that ends before it is used closes it.
TEST(PrefsRecoveryTest, AStoreOpenedAheadIsTheStoreTheGameUsesAndADamagedOneIsKeptAsideAlike) {
    auto dir = enginetest::TempDir("prefs-ahead");
    SeedProgress(dir);
    {
        Runtime rt(enginetest::QuietOptions(dir));
        rt.OpenPrefsAhead();
        rt.OpenPrefsAhead();  // once is enough
    }                         // never used: waited for and closed
    {
        Runtime rt(enginetest::QuietOptions(dir));
        rt.OpenPrefsAhead();
        EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 40);
        EXPECT_EQ(PlayerPrefs::GetString("selectedCharacter"), "Ninja");
    }
    std::ofstream(PrefsStore::PathIn(dir), std::ios::binary | std::ios::trunc) << std::string(3000, 'G');
    fs::remove(PrefsStore::PathIn(dir).string() + "-wal");
    fs::remove(PrefsStore::PathIn(dir).string() + "-shm");
    {
        Runtime rt(enginetest::QuietOptions(dir));
        LogCapture log(rt.log());
        rt.OpenPrefsAhead();
        EXPECT_EQ(PlayerPrefs::GetInt("Coins", -1), -1);
        PlayerPrefs::SetInt("Coins", 15);
        EXPECT_TRUE(log.Contains("a fresh store was started")) << testing::PrintToString(log.Messages());
        EXPECT_EQ(log.Entries().size(), 1u) << "said once";
    }
    EXPECT_EQ(KeptAside(dir).size(), 1u);
    Runtime next(enginetest::QuietOptions(dir));
    EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 15);
    fs::remove_all(dir);
}

TEST(PrefsRecoveryTest, UnusableDataFolderRunsInMemoryWithAnError) {
    auto dir = enginetest::TempDir("prefs-bad");
    // A plain file stands where a parent folder is needed, so the data folder cannot be created.
    // Unlike permission bits, this stops root as well.
    std::ofstream(dir / "file") << "x";
    Runtime rt(enginetest::QuietOptions(dir / "file" / "data"));
    LogCapture log(rt.log());
    PlayerPrefs::SetInt("k", 1);
    EXPECT_EQ(PlayerPrefs::GetInt("k"), 1);
    EXPECT_TRUE(log.Contains((dir / "file").string())) << testing::PrintToString(log.Messages());
    EXPECT_TRUE(log.Contains("kept in memory"));
    fs::remove_all(dir);
}

TEST(PrefsRecoveryTest, ReadOnlyDataFolderRunsOnTheSavedValuesWithAWarning) {
    auto dir = enginetest::TempDir("prefs-readonly");
    {
        // The inner scope closes the store before the folder loses its write permission.
        PrefsStore store(PrefsStore::PathIn(dir));
        store.SetInt("Coins", 40);
    }
    // Failed expectations in a forked child would not reach the parent's test result, so each
    // check has its own return code: 1 for the saved value, 2 for the changed value, 3 for the
    // number of warnings.
    const int status = InReadOnlyFolder(dir, [&] {
        Runtime rt(enginetest::QuietOptions(dir));
        LogCapture log(rt.log());
        if (PlayerPrefs::GetInt("Coins") != 40) return 1;
        PlayerPrefs::SetInt("Coins", 45);
        if (PlayerPrefs::GetInt("Coins") != 45) return 2;
        PlayerPrefs::Save();
        // One warning in total, although both a Set and a Save were asked for.
        if (log.Count("cannot be written") != 1) return 3;
        return 0;
    });
    EXPECT_EQ(status, 0);
    PrefsStore after(PrefsStore::PathIn(dir));
    EXPECT_EQ(after.GetInt("Coins"), 40) << "nothing was written to the read-only folder";
    EXPECT_TRUE(KeptAside(dir).empty());
    fs::remove_all(dir);
}

// The store cannot be written any more once the session runs: the game goes on in memory,
// keeps what it writes for the rest of the session, and the file keeps what it held.
TEST(PrefsRecoveryTest, WriteThatFailsMidSessionGoesOnInMemoryAndLosesNothingStored) {
    struct Case {
        const char* name;
        std::function<bool(const fs::path&)> prepare;  // false: not possible here
        std::function<void(const fs::path&)> fail;
        std::function<void(const fs::path&)> lift;
        const char* reason;  // what the warning says happened
    };
    const std::vector<Case> cases = {
        {"the file may not grow (size limit)", [](const fs::path&) { return true; },
         [](const fs::path&) { vesko::test::RefuseGrowth(); },
         [](const fs::path&) { vesko::test::AllowGrowth(); }, "size limit"},
        {"the disk fills up", MountSmallDisk, FillDisk,
         [](const fs::path& dir) { fs::remove(dir / "filler"); }, "disk is full"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto dir = enginetest::TempDir("prefs-midsession");
        const int status = InChild([&] {
            if (!c.prepare(dir)) return kNoPrivateDisk;
            SeedProgress(dir);
            {
                Runtime rt(enginetest::QuietOptions(dir));
                LogCapture log(rt.log());
                CHILD_CHECK(PlayerPrefs::GetInt("Coins") == 40, 1);
                c.fail(dir);
                for (int coins = 41; coins <= 45; ++coins) PlayerPrefs::SetInt("Coins", coins);
                PlayerPrefs::SetString("Fresh", "only this session");
                PlayerPrefs::DeleteKey("CurrentLevel");
                PlayerPrefs::Save();
                CHILD_CHECK(PlayerPrefs::GetInt("Coins") == 45, 2);
                CHILD_CHECK(PlayerPrefs::GetString("Fresh") == "only this session", 3);
                CHILD_CHECK(!PlayerPrefs::HasKey("CurrentLevel"), 4);
                CHILD_CHECK(PlayerPrefs::GetString("selectedCharacter") == "Ninja", 5);
                CHILD_CHECK(log.Entries().size() == 1, 6);
                const LogEntry said = log.Entries()[0];
                std::fprintf(stderr, "said: %s\n", said.message.c_str());
                CHILD_CHECK(said.level == LogLevel::Warning, 7);
                CHILD_CHECK(said.message.find(PrefsStore::PathIn(dir).string()) != std::string::npos, 8);
                CHILD_CHECK(said.message.find(c.reason) != std::string::npos, 9);
                CHILD_CHECK(said.message.find("in memory") != std::string::npos, 10);
            }
            c.lift(dir);
            PrefsStore after(PrefsStore::PathIn(dir));
            CHILD_CHECK(after.GetInt("Coins") == 40, 11);
            CHILD_CHECK(after.GetInt("CurrentLevel") == 20, 12);
            CHILD_CHECK(!after.HasKey("Fresh"), 13);
            after.SetInt("Coins", 46);  // the file is sound and writable again
            CHILD_CHECK(PrefsStore(PrefsStore::PathIn(dir)).GetInt("Coins") == 46, 14);
            return 0;
        });
        if (status == kNoPrivateDisk) {
            std::printf("note: \"%s\" not run: this process may not mount a small disk\n", c.name);
            continue;
        }
        EXPECT_EQ(status, 0);
        fs::remove_all(dir);
    }
}

// A store that is sound but cannot be opened here is a problem of its folder, not of the
// file: it is left exactly as it is, and the session runs in memory.
TEST(PrefsRecoveryTest, HealthyStoreThatCannotBeOpenedIsLeftAloneAndTheSessionRunsInMemory) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> block;
        std::function<void(const fs::path&)> unblock;
        bool unprivileged;
        int coinsSeen;  // what the session reads of the saved 40
    };
    const std::vector<Case> cases = {
        {"the file has mode 000",
         [](const fs::path& dir) {
             fs::permissions(dir, fs::perms::all);
             fs::permissions(PrefsStore::PathIn(dir), fs::perms::none);
         },
         [](const fs::path& dir) {
             fs::permissions(PrefsStore::PathIn(dir), fs::perms::owner_read | fs::perms::owner_write);
         },
         true, 0},
        {"a folder in the way of the log",
         [](const fs::path& dir) { fs::create_directory(dir / "prefs.sqlite-wal"); },
         [](const fs::path& dir) { fs::remove(dir / "prefs.sqlite-wal"); }, false, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto dir = enginetest::TempDir("prefs-blocked");
        SeedProgress(dir);
        std::ifstream in(PrefsStore::PathIn(dir), std::ios::binary);
        const std::string before(std::istreambuf_iterator<char>(in), {});
        c.block(dir);
        std::set<std::string> listing;
        for (const auto& e : fs::directory_iterator(dir)) listing.insert(e.path().filename().string());
        const int status = InChild(
            [&] {
                Runtime rt(enginetest::QuietOptions(dir));
                LogCapture log(rt.log());
                CHILD_CHECK(PlayerPrefs::GetInt("Coins") == c.coinsSeen, 1);
                PlayerPrefs::SetInt("Coins", 45);
                CHILD_CHECK(PlayerPrefs::GetInt("Coins") == 45, 2);
                CHILD_CHECK(log.Entries().size() == 1, 3);
                std::fprintf(stderr, "said: %s\n", log.Entries()[0].message.c_str());
                CHILD_CHECK(log.Contains(PrefsStore::PathIn(dir).string()), 4);
                CHILD_CHECK(log.Contains("in memory"), 5);
                CHILD_CHECK(!log.Contains("damaged"), 6);
                return 0;
            },
            c.unprivileged);
        EXPECT_EQ(status, 0);
        std::set<std::string> after;
        for (const auto& e : fs::directory_iterator(dir)) after.insert(e.path().filename().string());
        EXPECT_EQ(after, listing) << "nothing set aside, nothing made";
        c.unblock(dir);
        std::ifstream again(PrefsStore::PathIn(dir), std::ios::binary);
        EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(again), {}) == before)
            << "the file is as it was";
        PrefsStore store(PrefsStore::PathIn(dir));
        EXPECT_EQ(store.GetInt("Coins"), 40);
        EXPECT_EQ(store.GetInt("CurrentLevel"), 20);
        fs::remove_all(dir);
    }
}

// A full disk at start: the player is told what happened in plain words and plays on the
// saved values, which stay on the disk as they were.
TEST(PrefsRecoveryTest, FullDiskAtStartIsSaidPlainlyAndTheSavedValuesAreKept) {
    auto dir = enginetest::TempDir("prefs-full");
    const int status = InChild([&] {
        if (!MountSmallDisk(dir)) return kNoPrivateDisk;
        SeedProgress(dir);
        FillDisk(dir);
        {
            Runtime rt(enginetest::QuietOptions(dir));
            LogCapture log(rt.log());
            const int level = PlayerPrefs::GetInt("CurrentLevel");
            for (const auto& m : log.Messages()) std::fprintf(stderr, "said: %s\n", m.c_str());
            CHILD_CHECK(level == 20, 1);
            PlayerPrefs::SetInt("Coins", 45);
            CHILD_CHECK(PlayerPrefs::GetInt("Coins") == 45, 2);
            CHILD_CHECK(log.Entries().size() == 1, 3);
            CHILD_CHECK(log.Contains("disk is full"), 4);
            CHILD_CHECK(log.Contains(PrefsStore::PathIn(dir).string()), 5);
            CHILD_CHECK(log.Contains("in memory"), 6);
            CHILD_CHECK(!log.Contains("not a readable database") && !log.Contains("damaged"), 7);
        }
        CHILD_CHECK(KeptAside(dir).empty(), 8);
        fs::remove(dir / "filler");
        PrefsStore after(PrefsStore::PathIn(dir));
        CHILD_CHECK(after.GetInt("Coins") == 40 && after.GetInt("CurrentLevel") == 20, 9);
        return 0;
    });
    if (status == kNoPrivateDisk) GTEST_SKIP() << "this process may not mount a small disk";
    EXPECT_EQ(status, 0);
    fs::remove_all(dir);
}
