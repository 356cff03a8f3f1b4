#include "engine/core/PrefsStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <system_error>
#include <utility>

#include "engine/core/Log.h"

namespace engine {

namespace {

// The layout written into PRAGMA user_version; see the header.
constexpr int kLayoutVersion = 1;

constexpr int kBusyTimeoutMs = 2000;

// Resets a statement and drops its bindings when a call is done with it, so that no read
// transaction stays open (it would hold back checkpoints) and no bound pointer outlives
// the caller's buffer.
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* s) : s_(s) {}
    ~StatementUse() {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

private:
    sqlite3_stmt* s_;
};

// A key is bound with its length, so keys with embedded NULs are keys like any other.
int BindText(sqlite3_stmt* s, int index, std::string_view text) {
    // A null pointer would bind NULL; an empty view may carry one. The 64-bit form, so a
    // length past 2 GiB is refused rather than cut short.
    return sqlite3_bind_text64(s, index, text.data() ? text.data() : "", text.size(), SQLITE_STATIC,
                               SQLITE_UTF8);
}

// SQLite reports a full disk as SQLITE_FULL from a write, but as a bare I/O error when the
// shared-memory index or the log cannot be made at open; the system's error tells.
bool DiskFull(int rc, int sysErrno) {
    return (rc & 0xff) == SQLITE_FULL || sysErrno == ENOSPC || sysErrno == EDQUOT;
}

// What a failed SQLite call says about the file, for the caller's recovery.
PrefsError::Kind KindOf(int rc, int sysErrno, const std::filesystem::path& file) {
    if (DiskFull(rc, sysErrno)) return PrefsError::Kind::Full;
    if (sysErrno == EROFS) return PrefsError::Kind::ReadOnly;
    switch (rc & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return PrefsError::Kind::Damaged;
        case SQLITE_READONLY:
        case SQLITE_PERM:
            return PrefsError::Kind::ReadOnly;
        case SQLITE_CANTOPEN: {
            // The file itself cannot be read, or a new file, the log or the shared-memory
            // index cannot be made beside it.
            std::error_code ec;
            if (std::filesystem::exists(file, ec) && ::access(file.c_str(), R_OK) != 0)
                return PrefsError::Kind::Unreadable;
            const auto dir = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
            if (::access(dir.c_str(), W_OK) != 0) return PrefsError::Kind::ReadOnly;
            return PrefsError::Kind::Unreadable;
        }
        default:
            return PrefsError::Kind::Failed;
    }
}

// The cause of a failed SQLite call in the player's words, SQLite's own text after it.
std::string Describe(int rc, int sysErrno, const char* sqliteText) {
    std::string cause;
    if (DiskFull(rc, sysErrno))
        cause = "the disk is full";
    else if (sysErrno == EFBIG)
        cause = "the file has reached the size limit for files";
    else if (sysErrno == EROFS)
        cause = "the file system is read-only";
    else if (sysErrno == EACCES || sysErrno == EPERM)
        cause = "permission denied";
    else
        return sqliteText;
    return cause + " (" + sqliteText + ")";
}

// Copies every row as stored (type and value untouched, a malformed one too) from one
// prefs table into another; returns SQLite's result.
int CopyRows(sqlite3* from, sqlite3* to) {
    sqlite3_stmt* read = nullptr;
    sqlite3_stmt* write = nullptr;
    int rc = sqlite3_prepare_v2(from, "SELECT key, type, value FROM prefs", -1, &read, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(to, "INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?1, ?2, ?3)", -1,
                                &write, nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(read)) == SQLITE_ROW) {
        for (int i = 0; i < 3 && rc == SQLITE_ROW; ++i)
            if (sqlite3_bind_value(write, i + 1, sqlite3_column_value(read, i)) != SQLITE_OK)
                rc = SQLITE_ERROR;
        if (rc == SQLITE_ROW) rc = sqlite3_step(write) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(to);
        sqlite3_reset(write);
    }
    sqlite3_finalize(read);
    sqlite3_finalize(write);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT "
    "ROWID";

// Makes the creation of these directories survive a power cut: a new directory entry is
// durable only once the directory that holds it has been fsynced.
void SyncParents(const std::vector<std::filesystem::path>& created) {
    for (const auto& dir : created) {
        const std::filesystem::path parent = dir.has_parent_path() ? dir.parent_path() : ".";
        const int fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) continue;
        ::fsync(fd);
        ::close(fd);
    }
}

// The column's bytes, embedded NULs included.
std::string ColumnString(sqlite3_stmt* s, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(s, column))) : std::string();
}

// The value if it is held with type T, else the default.
template <class T>
T ValueOr(std::optional<PrefsValue> found, T defaultValue) {
    T* value = found ? std::get_if<T>(&*found) : nullptr;
    return value ? std::move(*value) : std::move(defaultValue);
}

}  // namespace

const char* PrefsTypeName(PrefsType type) {
    switch (type) {
        case PrefsType::String:
            return "string";
        case PrefsType::Int:
            return "int";
        case PrefsType::Float:
            return "float";
    }
    return "?";
}

std::filesystem::path PrefsStore::PathIn(const std::filesystem::path& dataDir) {
    return dataDir / kFileName;
}

PrefsStore::PrefsStore(std::filesystem::path file, Mode mode) : path_(std::move(file)), mode_(mode) {
    try {
        if (mode_ == Mode::ReadOnly)
            OpenReadOnly();
        else
            Open();
    } catch (...) {
        Close();
        throw;
    }
}

PrefsStore::PrefsStore(MemoryTag, std::filesystem::path path) : path_(std::move(path)), inMemory_(true) {
    try {
        OpenConnection(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, false);
        Exec(kCreateTable, "cannot create the prefs table");
        PrepareStatements();
    } catch (...) {
        Close();
        throw;
    }
}

std::unique_ptr<PrefsStore> PrefsStore::InMemory(std::filesystem::path path) {
    return std::unique_ptr<PrefsStore>(new PrefsStore(MemoryTag{}, std::move(path)));
}

void PrefsStore::OpenConnection(const std::string& name, int flags, bool uri) {
    flags |= SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE | (uri ? SQLITE_OPEN_URI : 0);
    int rc = sqlite3_open_v2(name.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) Fail("cannot open", rc);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    maxValueBytes_ = static_cast<std::size_t>(sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, -1));
}

void PrefsStore::SetMaxValueBytes(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    maxValueBytes_ = std::min(bytes, static_cast<std::size_t>(sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, -1)));
}

void PrefsStore::CheckValueSize(std::string_view key, std::size_t bytes) const {
    if (bytes <= maxValueBytes_) return;
    Fail("cannot write \"" + std::string(key.substr(0, 64)) + (key.size() > 64 ? "...\"" : "\"") + ": " +
         std::to_string(bytes) + " bytes is over the limit of " + std::to_string(maxValueBytes_) +
         " bytes; the old value is kept");
}

void PrefsStore::OpenReadOnly() {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path_, ec))
        Fail(std::filesystem::exists(path_, ec) ? "is not a regular file" : "does not exist",
             PrefsError::Kind::Unreadable);
    // With no log beside it (the last writer closed cleanly) the main file holds every
    // value and is read as immutable: nothing is created beside it, which a folder that
    // cannot be written would refuse anyway. A log left behind holds committed values,
    // so it is read through SQLite's shared-memory index.
    // An empty log (a writer that could not start on a full disk leaves one) or anything
    // but a file in its place (a folder) holds no values either.
    const std::filesystem::path log = path_.string() + "-wal";
    std::error_code logEc;
    if (std::filesystem::is_regular_file(log, logEc) && std::filesystem::file_size(log, logEc) > 0) {
        OpenConnection(path_.string(), SQLITE_OPEN_READONLY, false);
    } else {
        std::string uri = "file:";
        for (unsigned char c : path_.string()) {
            if (std::isalnum(c) ||
                std::string_view("/-_.~").find(static_cast<char>(c)) != std::string_view::npos) {
                uri += static_cast<char>(c);
            } else {
                char hex[4];
                std::snprintf(hex, sizeof hex, "%%%02X", c);
                uri += hex;
            }
        }
        uri += "?immutable=1";
        OpenConnection(uri, SQLITE_OPEN_READONLY, true);
    }
    const std::string verdict = QueryText("PRAGMA quick_check", "cannot be opened");
    if (verdict != "ok") Fail("the database is damaged (" + verdict + ")", PrefsError::Kind::Damaged);
    const int version = std::stoi(QueryText("PRAGMA user_version", "cannot read the layout version"));
    if (version > kLayoutVersion)
        Fail("written by a newer version of the store (layout " + std::to_string(version) +
                 ", this build reads " + std::to_string(kLayoutVersion) + ")",
             PrefsError::Kind::NewerLayout);
    if (version == 0) Fail("holds no preferences table", PrefsError::Kind::Damaged);
    PrepareStatements();
}

PrefsStore::~PrefsStore() {
    Close();
}

void PrefsStore::Open() {
    const std::filesystem::path dir = path_.parent_path();
    if (!dir.empty()) {
        std::error_code ec;
        std::vector<std::filesystem::path> missing;
        for (auto p = dir; p.has_relative_path() && !std::filesystem::exists(p, ec); p = p.parent_path()) {
            missing.push_back(p);
        }
        std::filesystem::create_directories(dir, ec);
        if (ec)
            Fail("cannot create the directory " + dir.string() + ": " + ec.message(),
                 ec == std::errc::permission_denied || ec == std::errc::read_only_file_system
                     ? PrefsError::Kind::ReadOnly
                     : PrefsError::Kind::Failed);
        SyncParents(missing);
    }

    std::error_code ec;
    if (std::filesystem::exists(path_, ec) && !std::filesystem::is_regular_file(path_, ec))
        Fail("is not a regular file", PrefsError::Kind::Unreadable);
    OpenConnection(path_.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, false);

    // Nothing may be written before the file is known to be a sound database: a failed
    // check leaves a damaged file exactly as it was found.
    const std::string verdict = QueryText("PRAGMA quick_check", "cannot be opened");
    if (verdict != "ok") Fail("the database is damaged (" + verdict + ")", PrefsError::Kind::Damaged);
    const int version = std::stoi(QueryText("PRAGMA user_version", "cannot read the layout version"));
    if (version > kLayoutVersion) {
        Fail("written by a newer version of the store (layout " + std::to_string(version) +
                 ", this build reads " + std::to_string(kLayoutVersion) + ")",
             PrefsError::Kind::NewerLayout);
    }

    // Only a new, empty file takes a page size (before WAL mode is set); see the header.
    // It is made without a sync: until the first Save() nothing in it is promised to
    // outlast a power cut, and a process killed on the way leaves what it wrote in the
    // page cache, which is all a kill needs. That Save() syncs the log (with the folder
    // that holds the files) and the main file, so creation and writes alike outlast a
    // power cut from then on. The switch to WAL mode writes the first page under a
    // journal kept in memory, so no journal file is made and removed either. A file that
    // holds pages already (another program's database) keeps SQLite's full care.
    const bool fresh = version == 0 && QueryText("PRAGMA page_count", "cannot read the page count") == "0";
    if (fresh) {
        Exec("PRAGMA page_size=1024", "cannot set the page size");
        Exec("PRAGMA synchronous=OFF", "cannot set synchronous=OFF");
        QueryText("PRAGMA journal_mode=MEMORY", "cannot keep the journal in memory");
    }
    const std::string mode = QueryText("PRAGMA journal_mode=WAL", "cannot switch to WAL mode");
    if (mode != "wal")
        Fail("cannot switch to WAL mode (the journal mode stays " + mode + ")", PrefsError::Kind::ReadOnly);
    if (version == 0) {
        const std::string create = std::string("BEGIN IMMEDIATE;") + kCreateTable +
                                   ";"
                                   "PRAGMA user_version=" +
                                   std::to_string(kLayoutVersion) + ";COMMIT;";
        Exec(create.c_str(), "cannot create the prefs table");
    }
    Exec("PRAGMA synchronous=NORMAL", "cannot set synchronous=NORMAL");
    PrepareStatements();
}

void PrefsStore::PrepareStatements() {
    select_ = Prepare("SELECT type, value FROM prefs WHERE key = ?1");
    upsert_ = Prepare("INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?1, ?2, ?3)");
    delete_ = Prepare("DELETE FROM prefs WHERE key = ?1");
    deleteAll_ = Prepare("DELETE FROM prefs");
    // The key last, so that RowValue reads the same columns as from select_.
    dump_ = Prepare("SELECT type, value, key FROM prefs ORDER BY key");
}

void PrefsStore::Close() noexcept {
    for (sqlite3_stmt* s : {select_, upsert_, delete_, deleteAll_, dump_}) sqlite3_finalize(s);
    select_ = upsert_ = delete_ = deleteAll_ = dump_ = nullptr;
    // The last connection to close checkpoints the log into the file and removes it.
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

sqlite3_stmt* PrefsStore::Prepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    if (rc != SQLITE_OK) Fail(std::string("cannot prepare \"") + sql + "\"", rc);
    return s;
}

std::string PrefsStore::QueryText(const char* sql, const char* what) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql, -1, &s, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(s);
    if (rc != SQLITE_ROW) {
        if (rc == SQLITE_DONE) {
            sqlite3_finalize(s);
            Fail(std::string(what) + ": no result", PrefsError::Kind::Damaged);
        }
        const int sysErrno = sqlite3_system_errno(db_);
        const std::string message = Describe(rc, sysErrno, sqlite3_errmsg(db_));
        sqlite3_finalize(s);
        Fail(std::string(what) + ": " + message, KindOf(rc, sysErrno, path_));
    }
    std::string text = ColumnString(s, 0);
    sqlite3_finalize(s);
    return text;
}

void PrefsStore::Exec(const char* sql, const char* what) {
    char* message = nullptr;
    int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
    if (rc == SQLITE_OK) return;
    const int sysErrno = sqlite3_system_errno(db_);
    std::string text = Describe(rc, sysErrno, message ? message : sqlite3_errstr(rc));
    sqlite3_free(message);
    if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    Fail(std::string(what) + ": " + text, KindOf(rc, sysErrno, path_));
}

std::string PrefsStore::Cause(int rc, int sysErrno, PrefsError::Kind* kind) const {
    const bool current = db_ && sqlite3_extended_errcode(db_) == rc;
    if (current && sqlite3_system_errno(db_) != 0) sysErrno = sqlite3_system_errno(db_);
    if (kind) *kind = KindOf(rc, sysErrno, path_);
    return Describe(rc, sysErrno, current ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
}

void PrefsStore::Fail(std::string_view what, int rc, int sysErrno) const {
    PrefsError::Kind kind;
    const std::string cause = Cause(rc, sysErrno, &kind);
    Fail(std::string(what) + ": " + cause, kind);
}

void PrefsStore::Fail(std::string_view what, PrefsError::Kind kind) const {
    throw PrefsError("prefs store " + path_.string() + ": " + std::string(what), kind);
}

std::optional<PrefsValue> PrefsStore::RowValue(sqlite3_stmt* row) {
    const int type = sqlite3_column_int(row, 0);
    const int storage = sqlite3_column_type(row, 1);
    switch (type) {
        case static_cast<int>(PrefsType::String):
            if (storage != SQLITE_TEXT) break;
            return ColumnString(row, 1);
        case static_cast<int>(PrefsType::Int): {
            if (storage != SQLITE_INTEGER) break;
            const sqlite3_int64 v = sqlite3_column_int64(row, 1);
            if (v < INT32_MIN || v > INT32_MAX) break;
            return static_cast<std::int32_t>(v);
        }
        case static_cast<int>(PrefsType::Float): {
            if (storage != SQLITE_INTEGER) break;
            const sqlite3_int64 bits = sqlite3_column_int64(row, 1);
            if (bits < 0 || bits > UINT32_MAX) break;
            return std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        }
    }
    return std::nullopt;
}

std::string PrefsStore::Malformed(sqlite3_stmt* row, std::string_view key) const {
    return "prefs store " + path_.string() + ": the value of key \"" + std::string(key) +
           "\" is malformed (type " + std::to_string(sqlite3_column_int(row, 0)) + ")";
}

std::optional<PrefsValue> PrefsStore::Lookup(std::string_view key, bool strict) {
    std::lock_guard lock(mutex_);
    StatementUse use(select_);
    BindText(select_, 1, key);
    const int rc = sqlite3_step(select_);
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) Fail("cannot read \"" + std::string(key) + "\"", rc);
    auto value = RowValue(select_);
    if (value) return value;
    const std::string message = Malformed(select_, key);
    if (strict) throw PrefsError(message);
    if (log_ && reportedMalformed_.insert(std::string(key)).second)
        log_->Warning(message + "; it reads as absent until it is written again");
    return std::nullopt;
}

std::optional<PrefsValue> PrefsStore::Find(std::string_view key) {
    return Lookup(key, true);
}

void PrefsStore::ServeSession(Logger& log) {
    std::lock_guard lock(mutex_);
    log_ = &log;
}

template <class Step>
void PrefsStore::Write(const std::string& what, Step step) {
    if (groupUndone_) Fail(what + ": an earlier write of the same group failed, so the group was undone");
    errno = 0;
    int rc = SQLITE_OK;
    // IMMEDIATE takes the write lock now: a deferred transaction that read first could
    // find the file changed by another writer when it comes to write, and fail.
    if (groupDepth_ > 0 && !inMemory_ && !groupBegun_) {
        rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        groupBegun_ = rc == SQLITE_OK;
    }
    if (rc == SQLITE_OK) rc = step();
    // SQLite does not keep the system's error of a refused write (an I/O error); the one
    // the failed call left says what happened, a file size limit for one.
    const int sysErrno = (rc & 0xff) == SQLITE_IOERR ? errno : 0;
    if (rc == SQLITE_DONE || rc == SQLITE_OK) return;
    if (!log_ || inMemory_) {
        UndoGroup();
        Fail(what, rc, sysErrno);
    }
    GoOnInMemory(Cause(rc, sysErrno, nullptr));
    rc = step();
    if (rc != SQLITE_DONE && rc != SQLITE_OK) Fail(what, rc);
}

void PrefsStore::GoOnInMemory(const std::string& cause) {
    if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3* memory = nullptr;
    int rc = sqlite3_open_v2(
        ":memory:", &memory,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(memory, kCreateTable, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(memory);
        Fail("cannot make a store in memory", rc);
    }
    // The file still reads when it can no longer be written (a full disk, a read-only
    // mount), so the session keeps every value it had.
    const int copied = CopyRows(db_, memory);
    std::string unread;
    if (copied != SQLITE_OK)
        unread = "; some saved values could not be read (" + Cause(copied, 0, nullptr) + ")";
    // Closing gives the file back as it was: what the failed write began was rolled back,
    // and a log that cannot be checkpointed now is still read on the next open.
    Close();
    db_ = memory;
    inMemory_ = true;
    PrepareStatements();
    // The rollback took the open group's writes out of what was copied; they were read
    // back already, so they are written again.
    groupBegun_ = false;
    rc = pendingDeleteAll_ ? StepDeleteAll() : SQLITE_DONE;
    for (const auto& [key, value] : pending_) {
        if (rc != SQLITE_DONE) break;
        rc = value ? StepSet(key, *value, "cannot make a store in memory") : StepDelete(key);
    }
    pending_.clear();
    pendingDeleteAll_ = false;
    if (rc != SQLITE_DONE) Fail("cannot make a store in memory", rc);
    log_->Warning("Preferences can no longer be saved to " + path_.string() + ": " + cause +
                  ". This session goes on with them in memory; what changes from now on will not be saved" +
                  unread);
}

void PrefsStore::Set(std::string_view key, const PrefsValue& value) {
    std::lock_guard lock(mutex_);
    if (mode_ == Mode::ReadOnly)
        Fail("cannot write \"" + std::string(key) + "\": opened read-only", PrefsError::Kind::ReadOnly);
    // Checked before binding: SQLite takes lengths as int, and a failed bind would leave
    // NULL bound, which the step would write over the old value.
    CheckValueSize(key, key.size());
    if (auto* s = std::get_if<std::string>(&value)) CheckValueSize(key, s->size());
    const std::string what = "cannot write \"" + std::string(key) + "\"";
    Write(what, [&] { return StepSet(key, value, what); });
    if (groupBegun_) pending_.insert_or_assign(std::string(key), value);
}

int PrefsStore::StepSet(std::string_view key, const PrefsValue& value, const std::string& what) {
    StatementUse use(upsert_);
    int rc = BindText(upsert_, 1, key);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int(upsert_, 2, static_cast<int>(value.index()));
    if (rc == SQLITE_OK) {
        if (auto* s = std::get_if<std::string>(&value)) {
            rc = BindText(upsert_, 3, *s);
        } else if (auto* i = std::get_if<std::int32_t>(&value)) {
            rc = sqlite3_bind_int(upsert_, 3, *i);
        } else {
            rc = sqlite3_bind_int64(upsert_, 3, std::bit_cast<std::uint32_t>(std::get<float>(value)));
        }
    }
    // A failed bind is no failure of the file: it is reported, never worked around.
    if (rc != SQLITE_OK) Fail(what, rc);
    if (sqlite3_step(upsert_) == SQLITE_DONE) return SQLITE_DONE;
    return sqlite3_extended_errcode(db_);
}

int PrefsStore::StepDelete(std::string_view key) {
    StatementUse use(delete_);
    BindText(delete_, 1, key);
    return sqlite3_step(delete_) == SQLITE_DONE ? SQLITE_DONE : sqlite3_extended_errcode(db_);
}

int PrefsStore::StepDeleteAll() {
    StatementUse use(deleteAll_);
    return sqlite3_step(deleteAll_) == SQLITE_DONE ? SQLITE_DONE : sqlite3_extended_errcode(db_);
}

void PrefsStore::SetInt(std::string_view key, std::int32_t value) {
    Set(key, value);
}

void PrefsStore::SetFloat(std::string_view key, float value) {
    Set(key, value);
}

void PrefsStore::SetString(std::string_view key, std::string_view value) {
    Set(key, std::string(value));
}

std::int32_t PrefsStore::GetInt(std::string_view key, std::int32_t defaultValue) {
    return ValueOr(Lookup(key, false), defaultValue);
}

float PrefsStore::GetFloat(std::string_view key, float defaultValue) {
    return ValueOr(Lookup(key, false), defaultValue);
}

std::string PrefsStore::GetString(std::string_view key, std::string_view defaultValue) {
    return ValueOr(Lookup(key, false), std::string(defaultValue));
}

bool PrefsStore::HasKey(std::string_view key) {
    return Lookup(key, false).has_value();
}

void PrefsStore::DeleteKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    if (mode_ == Mode::ReadOnly)
        Fail("cannot delete \"" + std::string(key) + "\": opened read-only", PrefsError::Kind::ReadOnly);
    Write("cannot delete \"" + std::string(key) + "\"", [&] { return StepDelete(key); });
    if (groupBegun_) pending_.insert_or_assign(std::string(key), std::nullopt);
}

void PrefsStore::DeleteAll() {
    std::lock_guard lock(mutex_);
    if (mode_ == Mode::ReadOnly) Fail("cannot delete all keys: opened read-only", PrefsError::Kind::ReadOnly);
    Write("cannot delete all keys", [&] { return StepDeleteAll(); });
    if (groupBegun_) {
        pending_.clear();
        pendingDeleteAll_ = true;
    }
}

void PrefsStore::WriteTogether(const std::function<void()>& writes) {
    {
        std::lock_guard lock(mutex_);
        ++groupDepth_;
    }
    try {
        writes();
    } catch (...) {
        try {
            EndGroup();
        } catch (const PrefsError&) {
            // The group was undone; the exception that ended it says more to the caller.
        }
        throw;
    }
    EndGroup();
}

void PrefsStore::EndGroup() {
    std::lock_guard lock(mutex_);
    if (--groupDepth_ > 0) return;
    groupUndone_ = false;
    const bool save = std::exchange(saveAfterGroup_, false);
    if (std::exchange(groupBegun_, false)) {
        const std::string what = "cannot write " +
                                 std::to_string(pending_.size() + (pendingDeleteAll_ ? 1 : 0)) +
                                 " changes together";
        Write(what,
              [&] { return inMemory_ ? SQLITE_OK : sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr); });
    }
    pending_.clear();
    pendingDeleteAll_ = false;
    if (save) SaveLocked();
}

void PrefsStore::UndoGroup() {
    if (!inMemory_ && sqlite3_get_autocommit(db_) == 0)
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    if (groupDepth_ > 0) groupUndone_ = true;
    groupBegun_ = false;
    pending_.clear();
    pendingDeleteAll_ = false;
}

void PrefsStore::Save() {
    std::lock_guard lock(mutex_);
    SaveLocked();
}

void PrefsStore::SaveLocked() {
    if (mode_ == Mode::ReadOnly || inMemory_) return;  // nothing of ours to make durable
    // A checkpoint cannot run inside the group's transaction, and what the group wrote
    // can be made durable only once it is committed.
    if (groupDepth_ > 0) {
        saveAfterGroup_ = true;
        return;
    }
    // FULL waits (through the busy handler) for readers of other connections, so that
    // every frame of the log is fsynced and copied; it fails rather than stopping short.
    Write("cannot save (checkpoint failed)", [&] {
        if (inMemory_) return SQLITE_OK;
        return sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr);
    });
}

std::vector<PrefsEntry> PrefsStore::Dump(std::vector<std::string>* malformed) {
    std::lock_guard lock(mutex_);
    std::vector<PrefsEntry> entries;
    StatementUse use(dump_);
    int rc;
    while ((rc = sqlite3_step(dump_)) == SQLITE_ROW) {
        std::string key = ColumnString(dump_, 2);
        if (auto value = RowValue(dump_)) {
            entries.push_back({std::move(key), std::move(*value)});
        } else if (malformed) {
            malformed->push_back(Malformed(dump_, key));
        } else {
            throw PrefsError(Malformed(dump_, key));
        }
    }
    if (rc != SQLITE_DONE) Fail("cannot list the keys", rc);
    return entries;
}

void PrefsStore::CopyFrom(PrefsStore& other) {
    if (&other == this) return;
    std::scoped_lock lock(mutex_, other.mutex_);
    if (mode_ == Mode::ReadOnly) Fail("cannot copy into it: opened read-only", PrefsError::Kind::ReadOnly);
    const int rc = CopyRows(other.db_, db_);
    if (rc != SQLITE_OK) Fail("cannot copy from " + other.path_.string(), rc);
}

}  // namespace engine
