#include "engine/core/PrefsStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdio>
#include <system_error>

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

// What a failed SQLite call says about the file, for the caller's recovery.
PrefsError::Kind KindOf(int rc, const std::filesystem::path& file) {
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
        Exec("CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID",
             "cannot create the prefs table");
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
    std::error_code logEc;
    if (std::filesystem::exists(path_.string() + "-wal", logEc)) {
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
    const std::string verdict = QueryText("PRAGMA quick_check", "not a readable database");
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
    const std::string verdict = QueryText("PRAGMA quick_check", "not a readable database");
    if (verdict != "ok") Fail("the database is damaged (" + verdict + ")", PrefsError::Kind::Damaged);
    const int version = std::stoi(QueryText("PRAGMA user_version", "cannot read the layout version"));
    if (version > kLayoutVersion) {
        Fail("written by a newer version of the store (layout " + std::to_string(version) +
                 ", this build reads " + std::to_string(kLayoutVersion) + ")",
             PrefsError::Kind::NewerLayout);
    }

    // Only a new, empty file takes a page size (before WAL mode is set); see the header.
    if (version == 0) Exec("PRAGMA page_size=1024", "cannot set the page size");
    const std::string mode = QueryText("PRAGMA journal_mode=WAL", "cannot switch to WAL mode");
    if (mode != "wal")
        Fail("cannot switch to WAL mode (the journal mode stays " + mode + ")", PrefsError::Kind::ReadOnly);
    Exec("PRAGMA synchronous=NORMAL", "cannot set synchronous=NORMAL");
    if (version == 0) {
        const std::string create =
            "BEGIN IMMEDIATE;"
            "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)"
            " WITHOUT ROWID;"
            "PRAGMA user_version=" +
            std::to_string(kLayoutVersion) + ";COMMIT;";
        Exec(create.c_str(), "cannot create the prefs table");
    }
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
        const std::string message = rc == SQLITE_DONE ? "no result" : sqlite3_errmsg(db_);
        sqlite3_finalize(s);
        Fail(std::string(what) + ": " + message,
             rc == SQLITE_DONE ? PrefsError::Kind::Damaged : KindOf(rc, path_));
    }
    std::string text = ColumnString(s, 0);
    sqlite3_finalize(s);
    return text;
}

void PrefsStore::Exec(const char* sql, const char* what) {
    char* message = nullptr;
    int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
    if (rc == SQLITE_OK) return;
    std::string text = message ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    Fail(std::string(what) + ": " + text, KindOf(rc, path_));
}

void PrefsStore::Fail(std::string_view what, int rc) const {
    std::string text = db_ && sqlite3_extended_errcode(db_) == rc ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    Fail(std::string(what) + ": " + text, KindOf(rc, path_));
}

void PrefsStore::Fail(std::string_view what, PrefsError::Kind kind) const {
    throw PrefsError("prefs store " + path_.string() + ": " + std::string(what), kind);
}

PrefsValue PrefsStore::RowValue(sqlite3_stmt* row, std::string_view key) const {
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
    Fail("the value of key \"" + std::string(key) + "\" is malformed (type " + std::to_string(type) + ")");
}

std::optional<PrefsValue> PrefsStore::Find(std::string_view key) {
    std::lock_guard lock(mutex_);
    StatementUse use(select_);
    BindText(select_, 1, key);
    const int rc = sqlite3_step(select_);
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) Fail("cannot read \"" + std::string(key) + "\"", rc);
    return RowValue(select_, key);
}

void PrefsStore::Set(std::string_view key, const PrefsValue& value) {
    std::lock_guard lock(mutex_);
    if (mode_ == Mode::ReadOnly)
        Fail("cannot write \"" + std::string(key) + "\": opened read-only", PrefsError::Kind::ReadOnly);
    // Checked before binding: SQLite takes lengths as int, and a failed bind would leave
    // NULL bound, which the step would write over the old value.
    CheckValueSize(key, key.size());
    if (auto* s = std::get_if<std::string>(&value)) CheckValueSize(key, s->size());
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
    if (rc != SQLITE_OK) Fail("cannot write \"" + std::string(key) + "\"", rc);
    rc = sqlite3_step(upsert_);
    if (rc != SQLITE_DONE) Fail("cannot write \"" + std::string(key) + "\"", rc);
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
    return ValueOr(Find(key), defaultValue);
}

float PrefsStore::GetFloat(std::string_view key, float defaultValue) {
    return ValueOr(Find(key), defaultValue);
}

std::string PrefsStore::GetString(std::string_view key, std::string_view defaultValue) {
    return ValueOr(Find(key), std::string(defaultValue));
}

bool PrefsStore::HasKey(std::string_view key) {
    return Find(key).has_value();
}

void PrefsStore::DeleteKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    if (mode_ == Mode::ReadOnly)
        Fail("cannot delete \"" + std::string(key) + "\": opened read-only", PrefsError::Kind::ReadOnly);
    StatementUse use(delete_);
    BindText(delete_, 1, key);
    const int rc = sqlite3_step(delete_);
    if (rc != SQLITE_DONE) Fail("cannot delete \"" + std::string(key) + "\"", rc);
}

void PrefsStore::DeleteAll() {
    std::lock_guard lock(mutex_);
    if (mode_ == Mode::ReadOnly) Fail("cannot delete all keys: opened read-only", PrefsError::Kind::ReadOnly);
    StatementUse use(deleteAll_);
    const int rc = sqlite3_step(deleteAll_);
    if (rc != SQLITE_DONE) Fail("cannot delete all keys", rc);
}

void PrefsStore::Save() {
    std::lock_guard lock(mutex_);
    if (mode_ == Mode::ReadOnly || inMemory_) return;  // nothing of ours to make durable
    // FULL waits (through the busy handler) for readers of other connections, so that
    // every frame of the log is fsynced and copied; it fails rather than stopping short.
    const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr);
    if (rc != SQLITE_OK) Fail("cannot save (checkpoint failed)", rc);
}

std::vector<PrefsEntry> PrefsStore::Dump(std::vector<std::string>* malformed) {
    std::lock_guard lock(mutex_);
    std::vector<PrefsEntry> entries;
    StatementUse use(dump_);
    int rc;
    while ((rc = sqlite3_step(dump_)) == SQLITE_ROW) {
        std::string key = ColumnString(dump_, 2);
        if (!malformed) {
            PrefsValue value = RowValue(dump_, key);
            entries.push_back({std::move(key), std::move(value)});
            continue;
        }
        try {
            PrefsValue value = RowValue(dump_, key);
            entries.push_back({std::move(key), std::move(value)});
        } catch (const PrefsError& e) {
            malformed->push_back(e.what());
        }
    }
    if (rc != SQLITE_DONE) Fail("cannot list the keys", rc);
    return entries;
}

void PrefsStore::CopyFrom(PrefsStore& other) {
    for (const auto& e : other.Dump(nullptr)) Set(e.key, e.value);
}

}  // namespace engine
