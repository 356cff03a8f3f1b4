/*
 * Tests a key-value store kept in one SQLite file, first through its C++ interface and then
 * through the vesko-prefs program run as a child process on the same file. The fixture gives a
 * test its own temporary folder and removes it afterwards; the store or the program makes the data
 * folder inside it. Helpers compare file bytes and folder listings before and after a step, edit
 * rows behind the store's back, and count syncs through a wrapper around SQLite's default file
 * system. What should last is checked through a second store or a raw connection, so that it comes
 * from the file and not from the object that wrote it.
 */
#include "engine/core/PrefsStore.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cfloat>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using engine::PrefsError;
using engine::PrefsStore;
using engine::PrefsType;

namespace {

// Reads the bytes as they are. A file that cannot be opened gives an empty string, the same as an
// empty file, so callers that care check for existence first.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Holds the names directly inside `dir`, without going into subfolders. The set sorts them, so two
// listings compare equal whatever order the directory yields.
std::set<std::string> Listing(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// Runs a statement straight through SQLite, bypassing the store.
void RawExec(const fs::path& file, const char* sql) {
    // A failed ASSERT returns from this helper alone and the calling test goes on. The statement
    // itself is checked with EXPECT, so the connection is still closed after an SQL error.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// SQLite's default file system with a count of the syncs asked of it (a directory's
// sync is part of the sync of the file made in it), installed as the default while it
// lives.
class SyncCountingVfs {
public:
    // `real_` is declared before `vfs_`, so it is set by the time `vfs_` copies it; the other
    // order would copy through an unset pointer. The copy keeps the default behaviour for all that
    // is not replaced below.
    SyncCountingVfs() : real_(sqlite3_vfs_find(nullptr)), vfs_(*real_) {
        vfs_.zName = "vesko-sync-counting";
        // SQLite allocates this many bytes for a file handle, so one block must hold the wrapper
        // and, behind it, the real handle. With 8-byte pointers `rest` starts at byte 24 and File
        // takes 32, which leaves 8 bytes more than the real handle needs.
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
        // Open is a plain function that receives just the VFS pointer; this is its way back to the
        // counter. As SQLite keeps the address of `vfs_` too, the object must not be copied or
        // moved while registered.
        vfs_.pAppData = this;
        vfs_.xOpen = &Open;
        // The 1 makes this the default, so a connection that names no file system goes through it
        // without being told.
        sqlite3_vfs_register(&vfs_, 1);
    }
    // The old default goes back first, so there is a default at every moment. Connections opened
    // through the wrapper must be closed before this runs, because their handles still point at
    // this object.
    ~SyncCountingVfs() {
        sqlite3_vfs_register(real_, 1);
        sqlite3_vfs_unregister(&vfs_);
    }
    int syncs() const { return syncs_; }

private:
    // Laid over the memory SQLite allocates for a handle. `base` has to come first, since SQLite
    // passes the same address around as a plain sqlite3_file.
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
        SyncCountingVfs* owner;
        alignas(8) unsigned char rest[1];  // the real file follows
    };
    static sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
    static int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* out, int flags, int* outFlags) {
        auto* self = static_cast<SyncCountingVfs*>(vfs->pAppData);
        auto* f = reinterpret_cast<File*>(out);
        // The real handle lives in the extra bytes asked for by szOsFile, from `rest` onwards and
        // past the declared end of the struct. It needs no allocation of its own and goes away
        // with the outer handle.
        f->real = reinterpret_cast<sqlite3_file*>(f->rest);
        f->owner = self;
        // SQLite calls xClose on a handle whose pMethods is set, even when the open failed. It
        // therefore stays null until the real open shows that there is something to close.
        f->base.pMethods = nullptr;
        // The real VFS is passed, not the wrapper, because the real open may read its own
        // pAppData, which the wrapper has replaced.
        const int rc = self->real_->xOpen(self->real_, name, f->real, flags, outFlags);
        if (f->real->pMethods) f->base.pMethods = &kMethods;
        return rc;
    }
    static const sqlite3_io_methods kMethods;
    sqlite3_vfs* real_;
    sqlite3_vfs vfs_;
    int syncs_ = 0;
};

// The entries are matched by position, so their order must stay that of sqlite3_io_methods.
// Version 3 promises the shared-memory calls that write-ahead logging uses and the fetch calls of
// memory-mapped reading, so the real file must offer them as well.
const sqlite3_io_methods SyncCountingVfs::kMethods = {
    3,
    [](sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); },
    [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
        return Real(f)->pMethods->xRead(Real(f), b, n, o);
    },
    [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
        return Real(f)->pMethods->xWrite(Real(f), b, n, o);
    },
    [](sqlite3_file* f, sqlite3_int64 n) { return Real(f)->pMethods->xTruncate(Real(f), n); },
    [](sqlite3_file* f, int flags) {
        // Counted before the call is passed on, so a sync that fails counts too: the number is of
        // syncs asked for, not of syncs done.
        ++reinterpret_cast<File*>(f)->owner->syncs_;
        return Real(f)->pMethods->xSync(Real(f), flags);
    },
    [](sqlite3_file* f, sqlite3_int64* n) { return Real(f)->pMethods->xFileSize(Real(f), n); },
    [](sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); },
    [](sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); },
    [](sqlite3_file* f, int* r) { return Real(f)->pMethods->xCheckReservedLock(Real(f), r); },
    [](sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); },
    [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); },
    [](sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); },
    [](sqlite3_file* f, int i, int n, int w, void volatile** p) {
        return Real(f)->pMethods->xShmMap(Real(f), i, n, w, p);
    },
    [](sqlite3_file* f, int o, int n, int fl) { return Real(f)->pMethods->xShmLock(Real(f), o, n, fl); },
    [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); },
    [](sqlite3_file* f, int d) { return Real(f)->pMethods->xShmUnmap(Real(f), d); },
    [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
        return Real(f)->pMethods->xFetch(Real(f), o, n, p);
    },
    [](sqlite3_file* f, sqlite3_int64 o, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), o, p); },
};

// A fresh directory per test: data/ is the data directory, the rest is scratch space.
class PrefsStoreTest : public ::testing::Test {
protected:
    // mkdtemp writes the unique name over the X's in place, hence the mutable string. `data` is
    // left uncreated on purpose: tests rely on its absence to see who makes it and who must not.
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "vesko-prefs-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        root_ = tmpl;
        dataDir_ = root_ / "data";
        file_ = PrefsStore::PathIn(dataDir_);
    }
    void TearDown() override { fs::remove_all(root_); }

    // An exit code of -1 means the program did not exit by itself, for instance because a signal
    // ended it.
    struct CliResult {
        int exitCode = -1;
        std::string out;
        std::string err;
    };

    // Runs the built vesko-prefs on this test's data directory.
    // `unprivileged`: as the user "nobody" when the tests run as root, so that file
    // permissions bind it.
    CliResult Cli(std::vector<std::string> args, bool unprivileged = false) {
        // The folder option goes in front, so `args` holds just the command and its operands.
        // `args` is a copy, and argv below points into its strings, so it must not change after
        // that.
        args.insert(args.begin(), {VESKO_BINARY_DIR "/bin/vesko-prefs", "--data-dir", dataDir_.string()});
        const fs::path outFile = root_ / "cli.out", errFile = root_ / "cli.err";
        pid_t pid = ::fork();
        if (pid == 0) {
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            // Opened before the user is changed: the temporary folder belongs to the user running
            // the tests, and "nobody" could not create files there. The descriptors stay usable
            // after the switch.
            int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(out, 1);
            ::dup2(err, 2);
            // The group is changed first, because a process that has given up root may no longer
            // change it. 126 and the 127 for a failed exec differ from the 0, 1 and 2 the tests
            // expect of the tool.
            if (unprivileged && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                ::_exit(126);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        CliResult r;
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A crash gives -1 here, so a test that expects exit code 1 or 2 cannot take it for an
        // orderly refusal.
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = ReadFile(outFile);
        r.err = ReadFile(errFile);
        return r;
    }

    fs::path root_;
    fs::path dataDir_;
    fs::path file_;
};

// Both ends of the 32-bit range are included, where a narrower or unsigned conversion on the way
// would show.
const std::vector<std::int32_t> kInts = {0, 1, -1, std::numeric_limits<std::int32_t>::min(),
                                         std::numeric_limits<std::int32_t>::max()};
// Values that a detour through text or a comparison by == could change unnoticed: signed zeros,
// subnormals, infinities and NaNs with particular bits.
const std::vector<float> kFloats = {0.1f,
                                    -0.0f,
                                    0.0f,
                                    FLT_MAX,
                                    -FLT_MAX,
                                    FLT_MIN,
                                    std::numeric_limits<float>::denorm_min(),
                                    1e-40f,
                                    std::numeric_limits<float>::infinity(),
                                    -std::numeric_limits<float>::infinity(),
                                    std::bit_cast<float>(0x7fc01234u),   // quiet NaN with a payload
                                    std::bit_cast<float>(0xff800001u)};  // signalling NaN, sign set
// The length 10 is given for the string with a NUL (3 + 1 + 6 bytes); built from the literal alone
// it would end at "nul".
const std::vector<std::string> kStrings = {"",
                                           "plain",
                                           "中文字符",
                                           "emoji 🎮 and ü",
                                           std::string("nul\0inside", 10),
                                           std::string(100000, 'x'),
                                           "'); DROP TABLE prefs; --"};

TEST_F(PrefsStoreTest, TypedValuesRoundTripExactlyAndPersistAcrossReopen) {
    // The kind is part of the key, so int 0 and float 0 do not overwrite each other. The non-ASCII
    // letters and the lone quote would break a key pasted into SQL text.
    auto key = [](const char* kind, size_t i) { return std::string(kind) + " ключ '" + std::to_string(i); };
    auto check = [&](PrefsStore& store) {
        // The default of 7 is not among the stored values, so a key that was lost cannot pass for
        // one that was read.
        for (size_t i = 0; i < kInts.size(); ++i) EXPECT_EQ(store.GetInt(key("int", i), 7), kInts[i]);
        for (size_t i = 0; i < kFloats.size(); ++i) {
            // Compared as bits, because a NaN is unequal even to itself and -0.0f == 0.0f would
            // hide a lost sign.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(store.GetFloat(key("float", i), 7)),
                      std::bit_cast<std::uint32_t>(kFloats[i]))
                << "float #" << i;
        }
        for (size_t i = 0; i < kStrings.size(); ++i)
            EXPECT_EQ(store.GetString(key("string", i), "?"), kStrings[i]);
    };
    {
        PrefsStore store(file_);
        for (size_t i = 0; i < kInts.size(); ++i) store.SetInt(key("int", i), kInts[i]);
        for (size_t i = 0; i < kFloats.size(); ++i) store.SetFloat(key("float", i), kFloats[i]);
        for (size_t i = 0; i < kStrings.size(); ++i) store.SetString(key("string", i), kStrings[i]);
        check(store);
    }
    PrefsStore reopened(file_);
    check(reopened);
    // One row for each key, 5 + 12 + 7 = 24. The count also shows that the string holding DROP
    // TABLE was stored as text and not run.
    EXPECT_EQ(reopened.Dump().size(), kInts.size() + kFloats.size() + kStrings.size());
}

TEST_F(PrefsStoreTest, ReadOfAbsentKeyOrOtherTypeGivesTheDefault) {
    PrefsStore store(file_);
    EXPECT_EQ(store.GetInt("absent"), 0);
    EXPECT_EQ(store.GetInt("absent", -5), -5);
    EXPECT_EQ(store.GetFloat("absent", 2.5f), 2.5f);
    EXPECT_EQ(store.GetString("absent"), "");
    EXPECT_EQ(store.GetString("absent", "dflt"), "dflt");

    store.SetInt("k", 5);
    // A key of another type reads as absent: the 5 is not converted to 5.0f or "5". The int read
    // afterwards shows that the mismatched reads left the entry alone.
    EXPECT_EQ(store.GetFloat("k", 1.5f), 1.5f);
    EXPECT_EQ(store.GetString("k", "d"), "d");
    EXPECT_EQ(store.GetInt("k", 9), 5);

    // A Set of another type replaces the type as well as the value.
    store.SetString("k", "5");
    // The text "5" is not parsed into a number either, so the default comes back.
    EXPECT_EQ(store.GetInt("k", 9), 9);
    EXPECT_EQ(store.GetString("k"), "5");
    store.SetFloat("k", 0.5f);
    EXPECT_EQ(store.GetInt("k", 9), 9);
    EXPECT_EQ(store.GetString("k", "d"), "d");
    EXPECT_EQ(store.GetFloat("k"), 0.5f);
}

TEST_F(PrefsStoreTest, HasKeyDeleteKeyDeleteAllAndDump) {
    PrefsStore store(file_);
    store.SetString("b", "two");
    store.SetInt("a", 1);
    store.SetFloat("c", 3.5f);
    store.SetInt("B", 0);  // byte order puts upper case first
    EXPECT_TRUE(store.HasKey("a"));
    EXPECT_FALSE(store.HasKey("A"));

    auto dump = store.Dump();
    // An ASSERT, because the lines below index the entries and would run past the end of a shorter
    // dump.
    ASSERT_EQ(dump.size(), 4u);
    EXPECT_EQ(dump[0].key, "B");
    EXPECT_EQ(dump[1].key, "a");
    EXPECT_EQ(dump[1].type(), PrefsType::Int);
    EXPECT_EQ(std::get<std::int32_t>(dump[1].value), 1);
    EXPECT_EQ(dump[2].key, "b");
    EXPECT_EQ(dump[2].type(), PrefsType::String);
    EXPECT_EQ(std::get<std::string>(dump[2].value), "two");
    EXPECT_EQ(dump[3].key, "c");
    EXPECT_EQ(dump[3].type(), PrefsType::Float);
    EXPECT_EQ(std::get<float>(dump[3].value), 3.5f);

    store.DeleteKey("a");
    // Deleting a key that does not exist is no error and changes nothing.
    store.DeleteKey("never written");
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_EQ(store.GetInt("a", -1), -1);
    EXPECT_TRUE(store.HasKey("b"));

    store.DeleteAll();
    EXPECT_TRUE(store.Dump().empty());
    EXPECT_FALSE(store.HasKey("b"));
    store.SetInt("after", 2);  // the store stays usable
    store.Save();
    // Opened while the first store is still open, so the value has to come through the file.
    EXPECT_EQ(PrefsStore(file_).GetInt("after"), 2);
}

// A first launch makes its store without a single sync: until the first Save() nothing
// is promised to outlast a power cut, and a killed process leaves its writes in the page
// cache (the SIGKILL test below starts on a fresh store too). The first Save() makes the
// new file and its values durable: the main file alone, the log left out, holds them.
TEST_F(PrefsStoreTest, ANewStoreIsMadeWithoutSyncsAndTheFirstSaveMakesItDurable) {
    // Declared before the store, so that it is the default when the store opens and is destroyed
    // after the store has closed.
    SyncCountingVfs vfs;
    {
        PrefsStore store(file_);
        store.SetInt("Music", 1);
        store.SetString("selectedCharacter", "Ninja");
        // Covers making the file and its table as well as both writes, since the count began
        // before the store was opened.
        EXPECT_EQ(vfs.syncs(), 0);
        store.Save();
        EXPECT_GE(vfs.syncs(), 2) << "the log and the main file";
        // Looked at while the store is still open: the last connection to close normally moves the
        // log into the main file, which would hide a Save() that had not done so.
        sqlite3* db = nullptr;
        sqlite3_stmt* s = nullptr;
        // With immutable=1 SQLite takes the file as unchanging and ignores the log beside it, so
        // both rows can be seen here just if they are in the main file.
        const std::string uri = "file:" + file_.string() + "?immutable=1";
        ASSERT_EQ(sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM prefs", -1, &s, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(s, 0), 2);
        sqlite3_finalize(s);
        sqlite3_close(db);
    }
    PrefsStore again(file_);
    EXPECT_EQ(again.GetString("selectedCharacter"), "Ninja");
    EXPECT_EQ(again.GetInt("Music"), 1);
}

TEST_F(PrefsStoreTest, WriteSurvivesSigkillOfTheProcess) {
    // The pipe tells the parent when the five changes have returned, so the kill cannot come
    // before them.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(pipeFds[0]);
        // No exception may leave this block, or the child would carry on as a second copy of the
        // test run. Both _exit calls skip the parent's cleanup for the same reason.
        try {
            PrefsStore store(file_);
            store.SetInt("coins", 42);
            store.SetString("name", "kept");
            store.SetFloat("volume", 0.75f);
            store.DeleteKey("coins");
            store.SetInt("coins", 43);
            char byte = 1;
            // Sent after the last change has returned, so what came before it is exactly what must
            // survive.
            if (::write(pipeFds[1], &byte, 1) != 1) ::_exit(2);
            // Keep writing, so that the kill lands in the middle of a commit.
            for (std::int32_t i = 0;; ++i) store.SetInt("churn", i);
        } catch (...) {
        }
        ::_exit(1);
    }
    ::close(pipeFds[1]);
    char byte = 0;
    // Blocks until the byte arrives. If the child dies first, read returns 0, because the parent
    // has closed its own writing end and no writer is left.
    const ssize_t n = ::read(pipeFds[0], &byte, 1);
    ::kill(pid, SIGKILL);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Checked after the kill and the wait, so a failure here leaves no child running.
    ASSERT_EQ(n, 1) << "the child failed before signalling";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    PrefsStore store(file_);
    // 42 was written, deleted and replaced by 43, so this value shows that the changes were kept
    // in their order.
    EXPECT_EQ(store.GetInt("coins"), 43);
    EXPECT_EQ(store.GetString("name"), "kept");
    EXPECT_EQ(store.GetFloat("volume"), 0.75f);
    // The kill may land before the first churn write or in the middle of one; either
    // way the store opened above (its integrity check passed) and holds whole values.
}

TEST_F(PrefsStoreTest, UnreadableStoreFileIsRefusedAndLeftUntouched) {
    // `make` puts an unusable file at the path; `messagePart` and `kind` are what the error must
    // then say.
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* messagePart;
        PrefsError::Kind kind;
    };
    const std::vector<Case> cases = {
        {"text garbage",
         [](const fs::path& f) { WriteFile(f, std::string(5000, 'G') + "this is not a database\n"); },
         "not a", PrefsError::Kind::Damaged},
        {"a few bytes", [](const fs::path& f) { WriteFile(f, "xyz"); }, "not a", PrefsError::Kind::Damaged},
        {"damaged page",
         [](const fs::path& f) {
             {
                 // Closed at the end of this block, so the bytes read next are those of a finished
                 // file.
                 PrefsStore store(f);
                 for (int i = 0; i < 200; ++i)
                     store.SetString("key" + std::to_string(i), std::string(100, 'v'));
             }
             // Pages after the first hold the table; page 1 with the file header stays valid.
             std::string bytes = ReadFile(f);
             // The SQLite header keeps the page size big-endian at bytes 16 and 17: 0x10 0x00
             // gives 16 * 256 + 0 = 4096.
             const size_t pageSize =
                 (static_cast<unsigned char>(bytes.at(16)) << 8) | static_cast<unsigned char>(bytes.at(17));
             // Makes sure there are table pages to damage. The 200 values of 100 bytes come to
             // 20000 bytes, against 3 * 4096 = 12288 for pages of 4096.
             ASSERT_GT(bytes.size(), 3 * pageSize);
             for (size_t i = pageSize + 8; i < bytes.size(); i += 3) bytes[i] = '\xA5';
             WriteFile(f, bytes);
         },
         "damaged", PrefsError::Kind::Damaged},
        {"a folder in its place", [](const fs::path& f) { fs::create_directories(f / "inner"); }, "regular",
         PrefsError::Kind::Unreadable},
        {"newer layout",
         [](const fs::path& f) {
             { PrefsStore store(f); }
             RawExec(f, "PRAGMA user_version=99");
         },
         "newer", PrefsError::Kind::NewerLayout},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dataDir_);
        fs::create_directories(dataDir_);
        c.make(file_);
        // The folder case has no bytes to compare; for it the empty string is unused and the
        // listing is the check.
        const std::string before = fs::is_regular_file(file_) ? ReadFile(file_) : "";
        const auto listing = Listing(dataDir_);
        // Both modes get the same file in turn, so the second also shows that the first refusal
        // left it as it was.
        for (auto mode : {PrefsStore::Mode::ReadWrite, PrefsStore::Mode::ReadOnly}) {
            try {
                PrefsStore store(file_, mode);
                ADD_FAILURE() << "opened";
            } catch (const PrefsError& e) {
                EXPECT_NE(std::string(e.what()).find(file_.string()), std::string::npos) << e.what();
                EXPECT_NE(std::string(e.what()).find(c.messagePart), std::string::npos) << e.what();
                EXPECT_EQ(e.kind(), c.kind) << e.what();
            }
        }
        if (fs::is_regular_file(file_)) {
            EXPECT_EQ(ReadFile(file_), before);
        }
        // No log, shared-memory file or renamed copy may appear: the store itself just refuses,
        // and setting a damaged file aside is left to its user.
        EXPECT_EQ(Listing(dataDir_), listing);
    }
}

TEST_F(PrefsStoreTest, DataDirectoryThatCannotBeCreatedThrows) {
    // A regular file stands where a parent folder would have to be, which fails for root too,
    // unlike a lack of permissions.
    const fs::path blocker = root_ / "plainfile";
    WriteFile(blocker, "x");
    const fs::path file = PrefsStore::PathIn(blocker / "data");
    try {
        PrefsStore store(file);
        FAIL() << "opened";
    } catch (const PrefsError& e) {
        EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
    }
    EXPECT_EQ(ReadFile(blocker), "x");
}

TEST_F(PrefsStoreTest, CliSetsGetsDumpsAndDeletesEachType) {
    struct Case {
        const char* key;
        const char* type;
        const char* value;
        const char* printed;
    };
    // The printed floats are short forms that read back to the same value: 3.4028235e+38 is
    // FLT_MAX and 1e-45 the smallest subnormal, as the reads through `live` confirm.
    const std::vector<Case> cases = {
        {"coins", "int", "-2147483648", "-2147483648"},     {"volume", "float", "0.1", "0.1"},
        {"max", "float", "3.4028235e+38", "3.4028235e+38"}, {"tiny", "float", "1e-45", "1e-45"},
        {"name", "string", "玩家 one", "玩家 one"},         {"empty", "string", "", ""},
    };
    // Reading creates nothing: a mistyped directory does not grow a store.
    auto absent = Cli({"dump"});
    EXPECT_EQ(absent.exitCode, 1);
    EXPECT_NE(absent.err.find(file_.string()), std::string::npos) << absent.err;
    EXPECT_FALSE(fs::exists(dataDir_));

    // The tool shares the store with a running game.
    PrefsStore live(file_);
    live.SetInt("live", 7);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        auto set = Cli({"set", c.key, c.type, c.value});
        EXPECT_EQ(set.exitCode, 0) << set.err;
        auto get = Cli({"get", c.key});
        EXPECT_EQ(get.exitCode, 0) << get.err;
        EXPECT_EQ(get.out, std::string(c.printed) + "\n");
    }
    auto d = Cli({"dump"});
    EXPECT_EQ(d.exitCode, 0) << d.err;
    // Sorted by key, with the entry of the open store among those the tool wrote. The empty string
    // leaves nothing after its second tab.
    EXPECT_EQ(d.out,
              "coins\tint\t-2147483648\n"
              "empty\tstring\t\n"
              "live\tint\t7\n"
              "max\tfloat\t3.4028235e+38\n"
              "name\tstring\t玩家 one\n"
              "tiny\tfloat\t1e-45\n"
              "volume\tfloat\t0.1\n");
    // `live` was opened before the tool ran and is not reopened, so it must see what another
    // process has committed.
    EXPECT_EQ(live.GetFloat("volume"), 0.1f);
    EXPECT_EQ(live.GetFloat("max"), FLT_MAX);
    EXPECT_EQ(live.GetFloat("tiny"), std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(live.GetInt("coins"), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(live.GetString("name"), "玩家 one");

    EXPECT_EQ(Cli({"delete", "coins"}).exitCode, 0);
    EXPECT_FALSE(live.HasKey("coins"));
    auto missing = Cli({"get", "coins"});
    // 1 stands for a request that is well formed but cannot be met, as against 2 for bad usage.
    // The key is named on the error stream and the output stays empty, so a script cannot take the
    // message for a value.
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_NE(missing.err.find("coins"), std::string::npos);
}

TEST_F(PrefsStoreTest, CliRejectsBadUsageWithoutWriting) {
    // 2147483648 is one above the largest int and 1e39 is above FLT_MAX, so both must be refused
    // rather than wrapped or turned into infinity. "12 " and "1.5x" begin with a valid number,
    // which shows that the whole text has to parse.
    const std::vector<std::vector<std::string>> cases = {
        {"set", "k", "int", "abc"},
        {"set", "k", "int", "2147483648"},
        {"set", "k", "int", "12 "},
        {"set", "k", "int", ""},
        {"set", "k", "float", "1e39"},
        {"set", "k", "float", "1.5x"},
        {"set", "k", "double", "1"},
        {"set", "k", "int"},
        {"get"},
        {"frobnicate"},
        {},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        auto r = Cli(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_FALSE(r.err.empty());
        // The file must not even be created, so the arguments have to be judged before the store
        // is opened for writing.
        EXPECT_FALSE(fs::exists(file_));
    }
    auto help = Cli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("usage"), std::string::npos);
}

}  // namespace

TEST_F(PrefsStoreTest, ValueTooLongToStoreIsRefusedAndTheOldValueKept) {
    PrefsStore store(file_);
    store.SetString("Save", "old");
    store.SetInt("Coins", 5);
    // The same refusal guards SQLite's own limit (a billion bytes by default); a small
    // cap shows it without gigabytes of test data.
    store.SetMaxValueBytes(1000);
    EXPECT_EQ(store.maxValueBytes(), 1000u);
    // The second value is nothing but NUL bytes: the length counts, not the text up to the first
    // NUL.
    for (const std::string& tooLong : {std::string(1001, 'x'), std::string(5000, '\0')}) {
        try {
            store.SetString("Save", tooLong);
            ADD_FAILURE() << "stored " << tooLong.size() << " bytes";
        } catch (const PrefsError& e) {
            EXPECT_NE(std::string(e.what()).find("over the limit"), std::string::npos) << e.what();
        }
    }
    // The limit holds for the key as well, here with a value that is tiny.
    EXPECT_THROW(store.SetInt(std::string(1001, 'k'), 1), PrefsError);
    EXPECT_EQ(store.GetString("Save"), "old");
    // Exactly 1000 bytes still fit, so the limit is inclusive. The write also shows that a refusal
    // leaves the store usable.
    store.SetString("Save", std::string(1000, 'y'));
    EXPECT_EQ(store.GetString("Save").size(), 1000u);
    // "Save" and "Coins"; the key that was too long has left no row.
    EXPECT_EQ(store.Dump().size(), 2u) << "every key still reads";
    // SQLite states its lengths as int, so a larger request has to be cut down to that range
    // instead of being taken over as given.
    store.SetMaxValueBytes(std::numeric_limits<std::size_t>::max());
    EXPECT_LE(store.maxValueBytes(), static_cast<std::size_t>(std::numeric_limits<int>::max()))
        << "never above what SQLite stores";
}

TEST_F(PrefsStoreTest, ReadOnlyStoreReadsAndRefusesWrites) {
    {
        PrefsStore store(file_);
        store.SetInt("Coins", 40);
    }
    PrefsStore reader(file_, PrefsStore::Mode::ReadOnly);
    EXPECT_EQ(reader.GetInt("Coins"), 40);
    try {
        reader.SetInt("Coins", 1);
        FAIL() << "wrote";
    } catch (const PrefsError& e) {
        EXPECT_EQ(e.kind(), PrefsError::Kind::ReadOnly);
    }
    EXPECT_THROW(reader.DeleteKey("Coins"), PrefsError);
    EXPECT_EQ(reader.GetInt("Coins"), 40);
    // Opening for reading must fail on a missing folder, where a writing store would create it.
    EXPECT_THROW(PrefsStore(root_ / "absent" / "prefs.sqlite", PrefsStore::Mode::ReadOnly), PrefsError);
    EXPECT_FALSE(fs::exists(root_ / "absent")) << "reading creates nothing";
}

TEST_F(PrefsStoreTest, CliPrintsEveryEntryOnOneLineAndReportsBadRowsWithoutHidingTheRest) {
    {
        PrefsStore store(file_);
        // Printed raw, the tabs and newlines in this key would look like further columns and a
        // second entry in the dump.
        store.SetString("a\tforged\tline\nb", "x\ty\nz\\w\r\x01");
        store.SetInt("b", 2);
        store.SetInt("c", 3);
    }
    // A row whose value does not match its type, as a damaged or foreign writer leaves it.
    RawExec(file_, "UPDATE prefs SET value = 'not a number' WHERE key = 'b'");
    const auto dump = Cli({"dump"});
    // The row for "b" makes the exit code 1, yet "c", which sorts after it, is still printed: one
    // bad row does not end the listing.
    EXPECT_EQ(dump.exitCode, 1);
    // The backslash is escaped too, so a real tab (\t) and a backslash followed by a t (\\t) stay
    // distinct in the output.
    EXPECT_EQ(dump.out,
              "a\\tforged\\tline\\nb\tstring\tx\\ty\\nz\\\\w\\r\\x01\n"
              "c\tint\t3\n");
    EXPECT_NE(dump.err.find("\"b\" is malformed"), std::string::npos) << dump.err;
    // The key is given raw, not in its escaped form; the escaping applies to what is printed.
    const auto get = Cli({"get", "a\tforged\tline\nb"});
    EXPECT_EQ(get.exitCode, 0);
    EXPECT_EQ(get.out, "x\\ty\\nz\\\\w\\r\\x01\n");
}

TEST_F(PrefsStoreTest, CliReadsAHealthyStoreInAFolderThatCannotBeWritten) {
    {
        PrefsStore store(file_);
        store.SetInt("Coins", 120);
        store.SetString("selectedCharacter", "Ninja");
    }
    const auto rx = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    // mkdtemp makes the folder for its owner alone, so others need read and execute here to reach
    // the data folder. The owner keeps write, because the output files of Cli are created in it.
    fs::permissions(root_, rx | fs::perms::owner_write);
    fs::permissions(dataDir_, rx);
    const auto listing = Listing(dataDir_);
    // Root ignores permission bits, so the tool runs as "nobody" when the tests run as root; any
    // other user is bound by the missing write bit already.
    const auto dump = Cli({"dump"}, true);
    const auto get = Cli({"get", "Coins"}, true);
    const auto set = Cli({"set", "Coins", "int", "1"}, true);
    // Given back before the checks, so that the store can be opened for writing below and TearDown
    // can empty the folder whatever the outcome.
    fs::permissions(dataDir_, fs::perms::owner_all, fs::perm_options::add);
    EXPECT_EQ(dump.exitCode, 0) << dump.err;
    EXPECT_EQ(dump.out, "Coins\tint\t120\nselectedCharacter\tstring\tNinja\n");
    EXPECT_EQ(get.out, "120\n");
    EXPECT_NE(set.exitCode, 0) << "a write cannot succeed there";
    EXPECT_EQ(Listing(dataDir_), listing) << "reading left nothing behind";
    EXPECT_EQ(PrefsStore(file_).GetInt("Coins"), 120);
}
