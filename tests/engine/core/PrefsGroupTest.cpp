// Several writes as one change: a process that ends inside WriteTogether leaves none of
// them in the file, one that ends after it leaves all of them; the store reads them back
// at once, and a file that refuses the change mid-session keeps the session whole in memory.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>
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

// A level won and paid: what the game stores for one outcome, over what was there.
void SeedBeforeTheWin(const fs::path& file) {
    PrefsStore store(file);
    store.SetInt("CurrentLevel", 20);
    store.SetInt("Coins", 40);
    store.SetFloat("BossHealth", 120.f);
    store.SetString("selectedCharacter", "Ninja");
}

void StoreTheWin(PrefsStore& store) {
    store.SetInt("CurrentLevel", 21);
    store.SetInt("Coins", 140);
    store.DeleteKey("BossHealth");
}

// Only the whole outcome or none of it may be in the file; `won` says which.
void ExpectWin(const fs::path& file, bool won) {
    PrefsStore store(file);
    EXPECT_EQ(store.GetInt("CurrentLevel"), won ? 21 : 20);
    EXPECT_EQ(store.GetInt("Coins"), won ? 140 : 40);
    EXPECT_EQ(store.HasKey("BossHealth"), !won);
    EXPECT_EQ(store.GetString("selectedCharacter"), "Ninja");
}

// The value of an int key in the main file alone, the log left out: what a power cut keeps.
int MainFileInt(const fs::path& file, const char* key) {
    sqlite3* db = nullptr;
    sqlite3_stmt* s = nullptr;
    int value = -1;
    const std::string uri = "file:" + file.string() + "?immutable=1";
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_bind_text(s, 1, key, -1, SQLITE_STATIC) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        value = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    sqlite3_close(db);
    return value;
}

using vesko::test::AllowGrowth;
using vesko::test::InChild;
using vesko::test::RefuseGrowth;

}  // namespace

TEST(PrefsGroupTest, ProcessEndingInsideTheGroupLeavesNoneOfItAndAfterItAll) {
    enum class End { Exit, Kill };
    struct Case {
        const char* name;
        End end;
        bool nested;      // the writes are split over an inner group that has ended
        bool groupEnded;  // the process ends after the outermost group returned
    };
    const std::vector<Case> cases = {
        {"_exit inside the group", End::Exit, false, false},
        {"SIGKILL inside the group", End::Kill, false, false},
        {"SIGKILL inside the outer group, the inner one ended", End::Kill, true, false},
        {"_exit after the group", End::Exit, false, true},
        {"SIGKILL after nested groups", End::Kill, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto dir = enginetest::TempDir("prefs-group-kill");
        const fs::path file = PrefsStore::PathIn(dir);
        SeedBeforeTheWin(file);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(ready[0]);
            auto die = [&] {
                if (c.end == End::Exit) ::_exit(0);
                char byte = 1;
                if (::write(ready[1], &byte, 1) != 1) ::_exit(2);
                for (;;) ::pause();
            };
            try {
                PrefsStore store(file);
                store.WriteTogether([&] {
                    if (c.nested) {
                        store.WriteTogether([&] { StoreTheWin(store); });
                    } else {
                        StoreTheWin(store);
                    }
                    // The game goes on from the values at once.
                    if (store.GetInt("Coins") != 140 || store.HasKey("BossHealth")) ::_exit(3);
                    if (!c.groupEnded) die();
                });
                die();
            } catch (...) {
            }
            ::_exit(1);
        }
        ::close(ready[1]);
        if (c.end == End::Kill) {
            char byte = 0;
            EXPECT_EQ(::read(ready[0], &byte, 1), 1) << "the child failed before it could be killed";
            ::kill(pid, SIGKILL);
        }
        ::close(ready[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (c.end == End::Kill)
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        else
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        ExpectWin(file, c.groupEnded);
        fs::remove_all(dir);
    }
}

// Another connection to the file (a tool, the next run) sees the group only once the
// outermost group ends; an exception leaving the group still commits what it wrote,
// and a Save() inside it makes the whole group durable once it ends.
TEST(PrefsGroupTest, OtherReadersSeeTheGroupAtItsEndAndAnExceptionStillCommitsIt) {
    const auto dir = enginetest::TempDir("prefs-group-readers");
    const fs::path file = PrefsStore::PathIn(dir);
    SeedBeforeTheWin(file);
    PrefsStore store(file);
    PrefsStore other(file);
    EXPECT_THROW(store.WriteTogether([&] {
        store.WriteTogether([&] {
            store.SetInt("CurrentLevel", 21);
            store.Save();
        });
        EXPECT_EQ(other.GetInt("CurrentLevel"), 20) << "an inner group ended: the outer one is still open";
        try {
            store.WriteTogether([&] {
                store.SetInt("Coins", 140);
                throw std::runtime_error("inner");
            });
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(store.GetInt("Coins"), 140);
        store.DeleteKey("BossHealth");
        EXPECT_EQ(other.GetInt("Coins"), 40);
        EXPECT_TRUE(other.HasKey("BossHealth"));
        throw std::runtime_error("outer");
    }),
                 std::runtime_error);
    EXPECT_FALSE(store.inMemory());
    EXPECT_EQ(other.GetInt("CurrentLevel"), 21);
    EXPECT_EQ(other.GetInt("Coins"), 140);
    EXPECT_FALSE(other.HasKey("BossHealth"));
    EXPECT_EQ(MainFileInt(file, "Coins"), 140)
        << "the Save() inside the group ran once the group was committed";
    store.SetInt("Coins", 141);  // the store writes on its own again
    EXPECT_EQ(other.GetInt("Coins"), 141);
    fs::remove_all(dir);
}

// The session's file refuses the group, at its commit or at a write inside it: the
// session goes on in memory with every value of the group, says so once, and the file
// keeps what it held before the group.
TEST(PrefsGroupTest, RefusedGroupGoesOnInMemoryWithItsValuesAndTheFileKeepsTheOldOnes) {
    struct Case {
        const char* name;
        std::string extra;  // also written in the group; a large one makes SQLite write before the commit
        bool clearFirst;    // the group starts by deleting every key
    };
    const std::vector<Case> cases = {
        {"the commit is refused", "small", false},
        {"a write inside the group is refused", std::string(6 << 20, 'x'), false},
        {"a group that clears the store is refused at its commit", "small", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto dir = enginetest::TempDir("prefs-group-refused");
        const int status = InChild([&] {
            SeedBeforeTheWin(PrefsStore::PathIn(dir));
            {
                Runtime rt(enginetest::QuietOptions(dir));
                LogCapture log(rt.log());
                CHILD_CHECK(PlayerPrefs::GetInt("Coins") == 40, 1);
                RefuseGrowth();
                PlayerPrefs::WriteTogether([&] {
                    if (c.clearFirst) PlayerPrefs::DeleteAll();
                    PlayerPrefs::SetInt("CurrentLevel", 21);
                    PlayerPrefs::SetInt("Coins", 140);
                    PlayerPrefs::DeleteKey("BossHealth");
                    PlayerPrefs::SetString("Extra", c.extra);
                });
                CHILD_CHECK(PlayerPrefs::GetInt("CurrentLevel") == 21, 2);
                CHILD_CHECK(PlayerPrefs::GetInt("Coins") == 140, 3);
                CHILD_CHECK(!PlayerPrefs::HasKey("BossHealth"), 4);
                CHILD_CHECK(PlayerPrefs::GetString("Extra") == c.extra, 5);
                CHILD_CHECK(PlayerPrefs::HasKey("selectedCharacter") == !c.clearFirst, 6);
                PlayerPrefs::WriteTogether([] { PlayerPrefs::SetInt("Coins", 150); });
                CHILD_CHECK(PlayerPrefs::GetInt("Coins") == 150, 7);
                CHILD_CHECK(log.Entries().size() == 1, 8);
                std::fprintf(stderr, "said: %s\n", log.Entries()[0].message.c_str());
                CHILD_CHECK(log.Entries()[0].level == LogLevel::Warning, 9);
                CHILD_CHECK(log.Contains("in memory"), 10);
            }
            AllowGrowth();
            PrefsStore after(PrefsStore::PathIn(dir));
            CHILD_CHECK(after.GetInt("CurrentLevel") == 20, 11);
            CHILD_CHECK(after.GetInt("Coins") == 40, 12);
            CHILD_CHECK(after.HasKey("BossHealth"), 13);
            CHILD_CHECK(!after.HasKey("Extra"), 14);
            CHILD_CHECK(after.GetString("selectedCharacter") == "Ninja", 15);
            return 0;
        });
        EXPECT_EQ(status, 0);
        fs::remove_all(dir);
    }
}

// A store outside a session (a tool) has no memory to go on in: a refused group is undone
// as a whole, the failure is thrown, and the group's later writes are refused rather than
// stored on their own.
TEST(PrefsGroupTest, RefusedGroupOutsideASessionIsUndoneWholeAndThrows) {
    const auto dir = enginetest::TempDir("prefs-group-tool");
    const int status = InChild([&] {
        const fs::path file = PrefsStore::PathIn(dir);
        SeedBeforeTheWin(file);
        {
            PrefsStore store(file);
            RefuseGrowth();
            bool threw = false;
            try {
                store.WriteTogether([&] { StoreTheWin(store); });
            } catch (const PrefsError&) {
                threw = true;
            }
            CHILD_CHECK(threw, 1);
            CHILD_CHECK(store.GetInt("Coins") == 40 && store.HasKey("BossHealth"), 2);

            int refused = 0;
            store.WriteTogether([&] {
                store.SetInt("CurrentLevel", 21);
                try {
                    store.SetString("Extra", std::string(6 << 20, 'x'));
                } catch (const PrefsError&) {
                    ++refused;
                }
                try {
                    store.SetInt("Coins", 140);
                } catch (const PrefsError& e) {
                    ++refused;
                    std::fprintf(stderr, "said: %s\n", e.what());
                }
            });
            CHILD_CHECK(refused == 2, 3);
            CHILD_CHECK(store.GetInt("CurrentLevel") == 20 && store.GetInt("Coins") == 40, 4);
            CHILD_CHECK(!store.inMemory(), 5);
        }
        AllowGrowth();
        PrefsStore after(file);
        CHILD_CHECK(after.GetInt("CurrentLevel") == 20 && after.GetInt("Coins") == 40, 6);
        CHILD_CHECK(after.HasKey("BossHealth") && !after.HasKey("Extra"), 7);
        after.WriteTogether([&] { StoreTheWin(after); });
        return 0;
    });
    EXPECT_EQ(status, 0);
    ExpectWin(PrefsStore::PathIn(dir), true);
    fs::remove_all(dir);
}
