#pragma once
// The preferences store: typed values (string, 32-bit int, 32-bit float) under string
// keys, kept in one SQLite file in the data directory. PlayerPrefs is its facade.
//
// Durability. The file runs in WAL mode with synchronous=NORMAL: a commit appends its
// pages to the write-ahead log with write() and returns without fsync, so once a Set or
// Delete returns, the value is in the OS's page cache and survives the process being
// killed (SIGKILL, abort, crash), though not a power cut. Save() runs a FULL checkpoint,
// which fsyncs the log, copies it into the main file and fsyncs that, so everything
// written before Save() survives a power cut too. A rollback journal would need an fsync
// per commit for the same crash guarantee, and synchronous=FULL fsyncs the log on every
// commit: either costs hundreds of microseconds where a WAL commit costs about fifteen.
// The automatic checkpoint (every 1000 log pages) stays on so that the log cannot grow
// without bound when nobody calls Save(); the Set that triggers it pays its fsyncs.
// A new file is made (page size, WAL mode, the table) without any fsync: nothing in it
// is promised to outlast a power cut before the first Save(), whose checkpoint syncs the
// log, the folder that holds it and the main file. On a first launch that spares the
// start-up about eight fsyncs.
//
// Speed. A new file gets 1 KiB pages: a Set rewrites one leaf page, so a smaller page
// halves the bytes each commit and each checkpoint write (measured: ~16 us per Set
// against ~28 us with 4 KiB pages). Locking stays NORMAL rather than EXCLUSIVE, which
// would save a few system calls per operation but lock out vesko-prefs and any other
// reader while a game runs. Statements are prepared once per store.
//
// Layout. One table, prefs(key TEXT PRIMARY KEY, type INTEGER, value), WITHOUT ROWID so
// that the key index is the table. `type` is the PrefsType number (0 string, 1 int,
// 2 float). A string is stored as TEXT (its bytes as given, embedded NULs included), an
// int as INTEGER, and a float as the INTEGER of its IEEE-754 bit pattern (0..2^32-1):
// SQLite stores a NaN REAL as NULL and may store an integral REAL such as -0.0 as the
// integer 0, so the bit pattern is the only form that round-trips every float exactly.
// PRAGMA user_version holds the layout version; a file from a newer layout is refused.
// Keys and values are always bound as parameters.
//
// Integrity. Opening runs PRAGMA quick_check before anything is written (about 20 us of
// the ~400 us an open takes on a store of a few dozen keys), so a file that is not a
// database or whose pages are damaged raises PrefsError and is left exactly as it was:
// the store never recreates or overwrites such a file.
//
// Writing together. WriteTogether runs a function whose writes are one change to the
// file: each reads back at once through the store, and they are committed in one
// transaction when the outermost WriteTogether returns, so that a process killed before
// then leaves none of them in the file and one killed after leaves all. The transaction
// begins at the first write, so a group that writes nothing costs nothing, and it holds
// the file's write lock until the end: other writers (vesko-prefs) wait for it.
//
// Failures in a session. The game's store (see ServeSession) never throws into game code
// for a write that the file refuses once the session runs (a full disk, a file system
// turned read-only, an I/O error): it copies every row the file holds into memory, does
// the write there and goes on in memory for the rest of the session, saying so once in
// the log. The failed write was rolled back, so the file keeps everything it held. A row
// whose value does not fit its type (a foreign or damaged writer) reads as absent in the
// typed reads, said once per key, so that one bad row does not hide the others; Find and
// Dump, which tools use, report it.
//
// A session store whose file refuses a write or the commit of a group goes on in memory
// with every value of the group kept. Any other store undoes the whole group: the failing
// write or WriteTogether throws, and the group's later writes are refused.
//
// Threads. Meant for the main thread; every operation takes the store's mutex anyway,
// so a call from another thread is safe, merely serialised; one made while a group is
// open joins the group.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// A store that cannot be opened, is corrupt, or failed an operation. The message names
// the store file; the kind tells a caller what can be done about it.
class PrefsError : public std::runtime_error {
public:
    enum class Kind {
        Failed,       // an operation failed (a full disk, a value too long to store, ...)
        Damaged,      // the file is not a database or its pages are damaged
        Unreadable,   // the file cannot be opened (permissions, not a regular file, ...)
        ReadOnly,     // the file or its folder cannot be written
        NewerLayout,  // written by a newer version of the store
        Full,         // the disk holding the file is full
    };
    explicit PrefsError(const std::string& message, Kind kind = Kind::Failed)
        : std::runtime_error(message), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// The kinds of value; the numbers are the ones stored in the file.
enum class PrefsType { String = 0, Int = 1, Float = 2 };

// "string", "int" or "float".
const char* PrefsTypeName(PrefsType type);

// Alternatives in PrefsType order, so that index() is the type number.
using PrefsValue = std::variant<std::string, std::int32_t, float>;

struct PrefsEntry {
    std::string key;
    PrefsValue value;

    PrefsType type() const { return static_cast<PrefsType>(value.index()); }
};

class Logger;

class PrefsStore {
public:
    static constexpr const char* kFileName = "prefs.sqlite";

    // ReadOnly opens an existing store for reading (tools, a read-only data folder) and
    // refuses every write; it never creates, converts or checkpoints the file.
    enum class Mode { ReadWrite, ReadOnly };

    // A store that lives in memory only, for a session whose data folder cannot be
    // written; `path` is only what messages name.
    static std::unique_ptr<PrefsStore> InMemory(std::filesystem::path path);

    // The store file in a data directory.
    static std::filesystem::path PathIn(const std::filesystem::path& dataDir);

    // Opens the store file, creating it and its directory when absent. Throws PrefsError
    // when the directory cannot be created or the file cannot be opened, is not a
    // database, is damaged or was written by a newer layout.
    explicit PrefsStore(std::filesystem::path file, Mode mode = Mode::ReadWrite);
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    const std::filesystem::path& path() const { return path_; }
    bool readOnly() const { return mode_ == Mode::ReadOnly; }
    // True for a store made in memory and for one that went on in memory after a failure.
    bool inMemory() const { return inMemory_; }

    // Makes this the store of a game session: a write the file refuses goes on in memory
    // instead of throwing, and what the store did about a failure or a malformed row goes
    // to `log`, which must outlive the store.
    void ServeSession(Logger& log);

    // The longest key or string value a Set accepts, in bytes. A longer one is refused
    // with PrefsError and the key keeps its old value. SQLite's own length limit caps it.
    std::size_t maxValueBytes() const { return maxValueBytes_; }
    void SetMaxValueBytes(std::size_t bytes);

    // Each Set replaces the key's value and type and returns once the write would
    // survive the process being killed; inside WriteTogether, the outermost one returns so.
    void SetInt(std::string_view key, std::int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    // A key that is absent, holds another type or a malformed value reads as the default.
    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0);
    float GetFloat(std::string_view key, float defaultValue = 0);
    std::string GetString(std::string_view key, std::string_view defaultValue = "");

    // The key's value whatever its type, or nothing when absent; for tools. A malformed
    // value throws PrefsError.
    std::optional<PrefsValue> Find(std::string_view key);
    void Set(std::string_view key, const PrefsValue& value);

    bool HasKey(std::string_view key);
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Makes everything written so far survive a power cut. Inside a group it runs once
    // the group is committed.
    void Save();

    // Runs `writes`, committing every write it makes to the file as one change when the
    // outermost WriteTogether returns (see the header comment). A WriteTogether inside
    // another joins it. An exception leaving `writes` still commits what it wrote: the
    // values have been read back already, and the game holds them in its own fields, so
    // undoing them would leave the file disagreeing with the session it came from. Then
    // the exception goes on, even if the commit failed too.
    void WriteTogether(const std::function<void()>& writes);

    // Every entry, sorted by key (byte order). A malformed row throws PrefsError, unless
    // `malformed` is given: then the row is skipped and its description added there, so
    // one bad row does not hide the rest.
    std::vector<PrefsEntry> Dump(std::vector<std::string>* malformed = nullptr);

    // Copies every row of `other` into this store as it is stored, a malformed one too.
    void CopyFrom(PrefsStore& other);

private:
    struct MemoryTag {};
    PrefsStore(MemoryTag, std::filesystem::path path);
    void Open();
    void OpenReadOnly();
    void OpenConnection(const std::string& name, int flags, bool uri);
    void PrepareStatements();
    void CheckValueSize(std::string_view key, std::size_t bytes) const;
    void Close() noexcept;
    void Exec(const char* sql, const char* what);
    // The first column of the first row of a one-off query.
    std::string QueryText(const char* sql, const char* what);
    sqlite3_stmt* Prepare(const char* sql);
    // The value of a row whose columns 0 and 1 are type and value; nothing when malformed.
    static std::optional<PrefsValue> RowValue(sqlite3_stmt* row);
    std::string Malformed(sqlite3_stmt* row, std::string_view key) const;
    // `strict`: a malformed value throws rather than reading as absent.
    std::optional<PrefsValue> Lookup(std::string_view key, bool strict);
    // Runs one write step (it returns SQLite's result); a session store whose file refuses
    // it goes on in memory and runs it again there.
    template <class Step>
    void Write(const std::string& what, Step step);
    // One write on the current connection; they return SQLite's result.
    int StepSet(std::string_view key, const PrefsValue& value, const std::string& what);
    int StepDelete(std::string_view key);
    int StepDeleteAll();
    void GoOnInMemory(const std::string& cause);
    void EndGroup();
    // After a write that failed outside a session: the group's transaction is rolled back.
    void UndoGroup();
    void SaveLocked();
    // What went wrong with rc, in plain words then SQLite's; the kind of failure if asked.
    // `sysErrno`: the system's error when SQLite did not keep it.
    std::string Cause(int rc, int sysErrno, PrefsError::Kind* kind) const;
    // Throws PrefsError naming the file, the operation and SQLite's message for rc.
    [[noreturn]] void Fail(std::string_view what, int rc, int sysErrno = 0) const;
    [[noreturn]] void Fail(std::string_view what, PrefsError::Kind kind = PrefsError::Kind::Failed) const;

    std::filesystem::path path_;
    Mode mode_ = Mode::ReadWrite;
    bool inMemory_ = false;
    std::size_t maxValueBytes_ = 0;
    Logger* log_ = nullptr;
    std::set<std::string> reportedMalformed_;
    std::mutex mutex_;
    int groupDepth_ = 0;
    bool groupBegun_ = false;   // the file's transaction of the group is open
    bool groupUndone_ = false;  // a write of the open group failed and the group was rolled back
    bool saveAfterGroup_ = false;
    // What the open group has written to the file, kept so that a session which goes on in
    // memory before the commit keeps it: the last write of each key (nothing: deleted).
    bool pendingDeleteAll_ = false;
    std::map<std::string, std::optional<PrefsValue>, std::less<>> pending_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
    sqlite3_stmt* dump_ = nullptr;
};

}  // namespace engine
