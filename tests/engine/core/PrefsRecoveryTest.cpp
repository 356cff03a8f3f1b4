// A runtime always starts on a usable preferences store: a damaged file is kept aside
// and a fresh store started, a folder that cannot be written runs on a copy in memory.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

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

// Runs `body` in a child process that cannot write `dir` (as the unprivileged user
// "nobody" when the tests run as root, since root writes anywhere) and returns its exit
// status; the body's own checks decide it.
int InReadOnlyFolder(const fs::path& dir, const std::function<int()>& body) {
    // Execute stays set because looking up a file inside a folder needs it; only creating,
    // renaming and deleting entries is blocked.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    pid_t pid = ::fork();
    if (pid == 0) {
        // The group must be dropped first, since a process that has given up root may no longer
        // change its group. `_exit` keeps the child from running the test program's own exit
        // handlers.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(90);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Done only after the child has ended, so it saw a read-only folder throughout. The caller
    // needs write access again to reopen the store and remove the folder.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
    // 99 stands for a child ended by a signal, apart from 90 for a failed user change and the
    // small codes a body returns.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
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
