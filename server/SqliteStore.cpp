/*
 * Stores players, archives, scores, events, verifications and subscriptions in one SQLite file,
 * through a single connection guarded by mutex_. A read locks the mutex and steps a cached
 * statement. A write opens a WriteScope, which adds its changes to a batch transaction shared with
 * other writers; the committer thread commits that batch, syncs the WAL without holding mutex_,
 * and then wakes the waiting writers or runs their callbacks. Batch numbers link the two sides:
 * batch_ is the one being filled, and synced_ is the highest one whose outcome is known. Statement
 * objects must be gone before the mutex is released, since the prepared statements behind them are
 * shared.
 */
#include "server/SqliteStore.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace vesko::server {

// A cached prepared statement, bound and stepped for one call, reset afterwards.
class SqliteStore::Statement {
public:
    // Two Statements with the same SQL text share one prepared statement, so they must not be
    // alive at the same time.
    Statement(SqliteStore& store, const char* sql) : store_(store), s_(store.Prepare(sql)) {}
    // The reset ends the statement's hold on its result rows, and clearing the bindings keeps one
    // call's values from leaking into the next call's parameters.
    ~Statement() {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    Statement& Bind(int i, const std::string& v) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the argument may be a temporary. The
        // length is passed explicitly, so embedded zero bytes are kept.
        Check(sqlite3_bind_text(s_, i, v.data(), (int)v.size(), SQLITE_TRANSIENT));
        return *this;
    }
    // Binds as BLOB rather than TEXT, so the bytes are stored without being treated as characters.
    Statement& BindBlob(int i, const std::string& v) {
        Check(sqlite3_bind_blob(s_, i, v.data(), (int)v.size(), SQLITE_TRANSIENT));
        return *this;
    }
    // An absent value becomes SQL NULL, which the upsert in SaveScores reads as "keep what is
    // stored".
    Statement& Bind(int i, const std::optional<std::string>& v) {
        if (v) return Bind(i, *v);
        Check(sqlite3_bind_null(s_, i));
        return *this;
    }
    // A plain int would be ambiguous between this overload and the double one, hence the casts to
    // int64 at the callers.
    Statement& Bind(int i, std::int64_t v) {
        Check(sqlite3_bind_int64(s_, i, v));
        return *this;
    }
    Statement& Bind(int i, double v) {
        Check(sqlite3_bind_double(s_, i, v));
        return *this;
    }
    // True while a row is available.
    bool Step() {
        // Anything other than a row or the end of the result, a busy database included, becomes an
        // exception.
        int rc = sqlite3_step(s_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        store_.Fail("step");
    }
    // Columns count from 0, while the Bind parameters count from 1.
    std::int64_t Int(int c) const { return sqlite3_column_int64(s_, c); }
    double Real(int c) const { return sqlite3_column_double(s_, c); }
    bool Null(int c) const { return sqlite3_column_type(s_, c) == SQLITE_NULL; }
    // Reads any column as raw bytes, so it serves TEXT and BLOB alike. The pointer is fetched
    // before the size, the order SQLite asks for. NULL and an empty value both give an empty
    // string; use Null() to tell them apart.
    std::string Text(int c) const {
        auto p = (const char*)sqlite3_column_blob(s_, c);
        return p ? std::string(p, sqlite3_column_bytes(s_, c)) : std::string();
    }

private:
    void Check(int rc) {
        if (rc != SQLITE_OK) store_.Fail("bind");
    }
    SqliteStore& store_;
    sqlite3_stmt* s_;
};

// One write: its statements run in a savepoint of the batch transaction that is open, so a
// failing write undoes only itself. The commit only hands the pages to the WAL
// (synchronous=NORMAL); Done() returns once a sync of the WAL covers the batch. The store's
// committer thread commits the open batch and syncs it; meanwhile the next writers gather in
// the next batch, committed and synced as soon as that sync ends. So the syncs follow one
// another without waiting for a writer, and each serves many writes.
class SqliteStore::WriteScope {
public:
    // The mutex stays locked from here until Done(), or until the scope ends, so the statements of
    // two writes never interleave.
    explicit WriteScope(SqliteStore& s) : s_(s), lock_(s.mutex_) {
        // The committer goes first: every writer waits for the sync it starts.
        while (s_.committerWaiting_.load(std::memory_order_acquire)) s_.gateCv_.wait(lock_);
        // The first writer of a batch opens the transaction. IMMEDIATE takes SQLite's write lock
        // now, so a conflict with another process shows up here and not halfway through a write.
        if (!s_.inBatch_) {
            s_.Exec("BEGIN IMMEDIATE");
            s_.inBatch_ = true;
        }
        s_.Exec("SAVEPOINT w");
    }
    // Reached without Done() or DoneLater() when the write threw. ROLLBACK TO undoes the changes
    // but leaves the savepoint on the stack, so RELEASE must follow. Exec is avoided because it
    // could throw out of a destructor. The lock is a member and is released after this body, so no
    // other writer sees the half-undone state.
    ~WriteScope() {
        if (!done_) {
            sqlite3_exec(s_.db_, "ROLLBACK TO w", nullptr, nullptr, nullptr);
            sqlite3_exec(s_.db_, "RELEASE w", nullptr, nullptr, nullptr);
        }
    }
    // Ends the savepoint, lets other writers in, and blocks until the committer has settled the
    // batch. Throws if the batch failed, although the statements themselves succeeded.
    void Done() {
        s_.Exec("RELEASE w");
        done_ = true;
        // Read while the mutex is still held: the committer advances batch_ as soon as it closes
        // this batch.
        std::uint64_t mine = s_.batch_;
        // Only two counts matter to the committer: the first write ends its idle wait, and
        // kGatherWrites ends its gathering early.
        if (++s_.batchWrites_ == 1 || s_.batchWrites_ == kGatherWrites) s_.commitCv_.notify_one();
        lock_.unlock();
        // The connection is free for the next writer while this one waits for its sync.
        std::unique_lock sync(s_.syncMutex_);
        // Waiters are split by the parity of their batch. When batch 6 is synced, its writers wake
        // on slot 0, while those already waiting for batch 7 sleep on in slot 1.
        s_.syncedCv_[mine & 1].wait(sync, [&] { return s_.synced_ >= mine; });
        // A failed batch raises synced_ as well, so the wait ending does not yet mean success.
        if (s_.failed_.count(mine)) throw std::runtime_error("sqlite: the write could not be made durable");
        ++s_.acknowledged_;
    }
    // As Done(), but returns at once: `durable` is called on the committer thread after the sync.
    void DoneLater(std::function<void(bool ok)> durable) {
        // The mutex is kept until the scope object is destroyed, so the callback joins the same
        // batch as the write it reports on.
        s_.Exec("RELEASE w");
        done_ = true;
        s_.batchDone_.push_back(std::move(durable));
        if (++s_.batchWrites_ == 1 || s_.batchWrites_ == kGatherWrites) s_.commitCv_.notify_one();
    }

private:
    SqliteStore& s_;
    std::unique_lock<std::mutex> lock_;
    bool done_ = false;
};

// The committer thread's loop: commit the open batch under the mutex, sync it without the mutex,
// publish the outcome, then take the mutex back ahead of the writers.
void SqliteStore::Commit() {
    std::unique_lock lock(mutex_);
    for (;;) {
        commitCv_.wait(lock, [&] { return batchWrites_ > 0 || stopping_; });
        // Under load a sync that waits a moment for more writes serves more of them, the disk
        // doing fewer syncs for the same writes; a lone writer never waits.
        if (lastBatchWrites_ > 1 && batchWrites_ < kGatherWrites && !stopping_)
            commitCv_.wait_for(lock, kGatherTime, [&] { return batchWrites_ >= kGatherWrites || stopping_; });
        // Remembered for the next round: only a batch that follows one with several writes waits
        // to gather more.
        lastBatchWrites_ = batchWrites_;
        if (batchWrites_ == 0) return;  // stopping, and every write is synced
        std::uint64_t mine = batch_;
        bool ok = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        // The message is copied before the rollback, which would replace the connection's last
        // error.
        std::string err = ok ? "" : std::string("commit: ") + sqlite3_errmsg(db_);
        // Without this the connection could stay inside the old transaction, and the next writer's
        // BEGIN would fail.
        if (!ok) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        // From here on new writers open the next batch. All of this state changes before the
        // unlock, so no writer can join a batch that is already committed.
        inBatch_ = false;
        batchWrites_ = 0;
        ++batch_;
        std::vector<std::function<void(bool)>> later;
        // Takes exactly this batch's callbacks; those added after the unlock belong to the next
        // one.
        later.swap(batchDone_);
        lock.unlock();
        // After a failed commit there is nothing to sync, and err keeps the commit's message.
        if (ok) err = SyncWal();
        {
            std::lock_guard sync(syncMutex_);
            if (ok) ++syncs_;
            if (!err.empty()) {
                std::fprintf(stderr, "vesko-server: sqlite: %s\n", err.c_str());
                Failed(mine, mine);
            } else {
                synced_ = mine;
                syncedCv_[mine & 1].notify_all();
                // Writers that used DoneLater() do not wait in Done(), so their writes are counted
                // here.
                acknowledged_ += later.size();
            }
        }
        // Callbacks run on this thread with neither mutex held. One that made a blocking write to
        // this store would wait for a sync that only this thread can do, and one that threw would
        // end the process.
        for (auto& durable : later) durable(err.empty());
        // The flag is raised before queueing for the mutex, so writers that get it first step back
        // at the gate in WriteScope. Otherwise a steady stream of them could keep the committer
        // out.
        committerWaiting_.store(true, std::memory_order_release);
        lock.lock();
        committerWaiting_.store(false, std::memory_order_release);
        gateCv_.notify_all();
    }
}

// Under the sync mutex: the batches from..upTo failed; the ones synced past them still count.
void SqliteStore::Failed(std::uint64_t from, std::uint64_t upTo) {
    for (std::uint64_t b = from; b <= upTo; ++b) failed_.insert(b);
    while (failed_.size() > 4096) failed_.erase(failed_.begin());
    // Never moves synced_ backwards, since batches past this range may already be settled.
    if (upTo > synced_) synced_ = upTo;  // waiters of these batches look at failed_ first
    // Both slots are woken because a range of batches can hold odd and even numbers.
    for (auto& cv : syncedCv_) cv.notify_all();
}

namespace {

// Runs at every start, so each statement must do nothing when its object exists. The UNIQUE
// identity in players is what LoginPlayer's ON CONFLICT relies on, and scores_by_value follows the
// ranking order used by TopScores. A NULL cancelled_ms marks a subscription that is still active.
const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS players (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  umid TEXT NOT NULL, channel TEXT NOT NULL, platform TEXT NOT NULL, uuid TEXT NOT NULL, openid TEXT NOT NULL,
  user_tag TEXT NOT NULL, created_ms INTEGER NOT NULL,
  UNIQUE (umid, channel, platform, uuid, openid));
CREATE TABLE IF NOT EXISTS archives (
  player_id INTEGER PRIMARY KEY REFERENCES players(id), version INTEGER NOT NULL, updated_ms INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS archive_entries (
  player_id INTEGER NOT NULL REFERENCES players(id), k TEXT NOT NULL, v TEXT NOT NULL, answer_bytes INTEGER,
  PRIMARY KEY (player_id, k));
CREATE TABLE IF NOT EXISTS scores (
  score_key TEXT NOT NULL, player_id INTEGER NOT NULL REFERENCES players(id), value REAL NOT NULL,
  user_name TEXT, avatar TEXT, extend_field TEXT, province TEXT, city TEXT, updated_ms INTEGER NOT NULL,
  PRIMARY KEY (score_key, player_id));
CREATE INDEX IF NOT EXISTS scores_by_value ON scores (score_key, value DESC, updated_ms, player_id);
CREATE TABLE IF NOT EXISTS events (
  id INTEGER PRIMARY KEY AUTOINCREMENT, family TEXT NOT NULL, received_ms INTEGER NOT NULL,
  remote TEXT NOT NULL, headers TEXT NOT NULL, body BLOB NOT NULL);
CREATE INDEX IF NOT EXISTS events_by_family ON events (family, id);
CREATE TABLE IF NOT EXISTS once_keys (once_key TEXT PRIMARY KEY, received_ms INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS once_keys_by_age ON once_keys (received_ms);
CREATE TABLE IF NOT EXISTS verifications (
  id INTEGER PRIMARY KEY AUTOINCREMENT, player_id INTEGER NOT NULL REFERENCES players(id),
  id_hash TEXT NOT NULL, adult INTEGER NOT NULL, pi TEXT NOT NULL, verified_ms INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS subscriptions (
  id INTEGER PRIMARY KEY AUTOINCREMENT, player_id INTEGER NOT NULL REFERENCES players(id),
  template_id TEXT NOT NULL, data TEXT NOT NULL, expire INTEGER NOT NULL, message_type TEXT NOT NULL,
  created_ms INTEGER NOT NULL, cancelled_ms INTEGER);
)";

}  // namespace

// Opens or creates the file, brings its schema up to date, and only then starts the committer.
SqliteStore::SqliteStore(const std::filesystem::path& file) : file_(file) {
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
    if (sqlite3_open_v2(file.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
        // SQLite can hand back a handle even when opening fails, and it must still be closed. The
        // message was copied first because it belongs to that handle.
        sqlite3_close(db_);
        throw std::runtime_error("sqlite: cannot open " + file.string() + ": " + msg);
    }
    // Waits up to five seconds for a lock held by another process before reporting the database as
    // busy.
    sqlite3_busy_timeout(db_, 5000);
    // SyncWal depends on this mode: it syncs the "-wal" file that SQLite writes commits to.
    Exec("PRAGMA journal_mode=WAL");
    // The WAL is synced by the writers themselves (WriteScope), outside the store's mutex.
    Exec("PRAGMA synchronous=NORMAL");
    // SQLite leaves foreign keys unenforced by default and the setting is per connection, so
    // without this the REFERENCES clauses would have no effect.
    Exec("PRAGMA foreign_keys=ON");
    Exec(kSchema);
    // Files of older servers lack the entries' answer sizes: those rows count at their worst case.
    bool sized = false;
    {
        // The inner scope resets this query before the ALTER TABLE below changes the table it asks
        // about.
        Statement q(*this, "SELECT 1 FROM pragma_table_info('archive_entries') WHERE name='answer_bytes'");
        sized = q.Step();
    }
    if (!sized) Exec("ALTER TABLE archive_entries ADD COLUMN answer_bytes INTEGER");
    // Started last: an exception thrown after this point would destroy a joinable thread and end
    // the process.
    committer_ = std::thread([this] { Commit(); });
}

// Stops the committer first, which still commits and syncs a pending batch and runs its callbacks,
// and only then takes the connection apart.
SqliteStore::~SqliteStore() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex so that the committer cannot check the flag, miss the change and
        // then sleep through the notification.
        stopping_ = true;
    }
    commitCv_.notify_one();
    committer_.join();
    // sqlite3_close refuses to close a connection that still has prepared statements, so they go
    // first.
    for (auto& [sql, s] : statements_) sqlite3_finalize(s);
    sqlite3_close(db_);
    if (walFd_ >= 0) ::close(walFd_);
}

Store::WriteCounts SqliteStore::Writes() {
    // Both counters are read under one lock, so they belong to the same moment.
    std::lock_guard lock(syncMutex_);
    return {acknowledged_, syncs_};
}

// Called by one thread at a time, without the store's mutex; empty on success.
std::string SqliteStore::SyncWal() {
    std::string wal = file_.string() + "-wal";
    struct stat now {};
    // SQLite may delete the WAL and create a new one under the same name. The kept descriptor
    // would then refer to the old file, and syncing it would protect nothing; a changed inode
    // reveals this.
    if (walFd_ >= 0 && (::stat(wal.c_str(), &now) != 0 || now.st_ino != walInode_)) {
        ::close(walFd_);
        walFd_ = -1;
    }
    if (walFd_ < 0) {
        // Read-only is enough: syncing through this descriptor also covers what SQLite wrote
        // through its own.
        walFd_ = ::open(wal.c_str(), O_RDONLY | O_CLOEXEC);
        if (walFd_ < 0) return "cannot open " + wal + ": " + std::strerror(errno);
        struct stat st {};
        ::fstat(walFd_, &st);
        // Kept for the comparison on the next call.
        walInode_ = st.st_ino;
        // A new WAL file's name must be durable too.
        auto dir = file_.has_parent_path() ? file_.parent_path() : std::filesystem::path(".");
        int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (d >= 0) {
            ::fsync(d);
            ::close(d);
        }
    }
    if (::fdatasync(walFd_) != 0) return "cannot sync " + wal + ": " + std::strerror(errno);
    return {};
}

// Takes the text from the connection's latest error, so call it before anything else uses the
// connection.
void SqliteStore::Fail(const std::string& what) const {
    throw std::runtime_error("sqlite: " + what + ": " + sqlite3_errmsg(db_));
}

void SqliteStore::Exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        // The message is allocated by SQLite, so it is copied and then released with sqlite3_free
        // before the throw.
        std::string msg = err ? err : "error";
        sqlite3_free(err);
        throw std::runtime_error("sqlite: " + msg);
    }
}

// Keyed by the SQL text, so each distinct text is compiled once and kept until the destructor
// finalizes it. Callers hold the mutex. Texts should stay constant, with values bound as
// parameters; building values into them would grow the cache without end.
sqlite3_stmt* SqliteStore::Prepare(const char* sql) {
    auto it = statements_.find(sql);
    if (it != statements_.end()) return it->second;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
        Fail("prepare");
    statements_[sql] = s;
    return s;
}

// Looks first and writes only for an unknown identity, so a returning player costs no transaction
// and no sync.
Player SqliteStore::LoginPlayer(const Identity& who, const std::string& newTag) {
    static const char* find =
        "SELECT id, user_tag FROM players WHERE umid=?1 AND channel=?2 AND platform=?3 AND uuid=?4 AND "
        "openid=?5";
    // The Statement ends with the lambda, so the same query can be run again after the insert.
    auto lookup = [&]() -> std::optional<Player> {
        Statement q(*this, find);
        q.Bind(1, who.umid).Bind(2, who.channel).Bind(3, who.platform).Bind(4, who.uuid).Bind(5, who.openid);
        if (!q.Step()) return std::nullopt;
        return Player{q.Int(0), q.Text(1), false};
    };
    {
        std::lock_guard lock(mutex_);
        if (auto p = lookup()) return *p;
    }
    WriteScope w(*this);
    bool inserted = false;
    {
        // The mutex was free between the first lookup and this scope, so another thread may have
        // added the same identity. The conflict clause then makes this insert do nothing.
        Statement ins(*this,
                      "INSERT INTO players (umid, channel, platform, uuid, openid, user_tag, created_ms) "
                      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT DO NOTHING");
        ins.Bind(1, who.umid)
            .Bind(2, who.channel)
            .Bind(3, who.platform)
            .Bind(4, who.uuid)
            .Bind(5, who.openid);
        ins.Bind(6, newTag).Bind(7, NowMs());
        ins.Step();
        // Zero changes means the other login won: the player is reported as not created.
        inserted = sqlite3_changes(db_) > 0;
    }
    // Read back rather than built from the arguments, because after a lost race the stored id and
    // tag are the other login's, not newTag.
    auto p = lookup();
    if (!p) Fail("player vanished");
    p->created = inserted;
    w.Done();
    return *p;
}

// Returns 0 for a player without an archive; saved versions start at 1, so the two cannot be
// confused.
int SqliteStore::ArchiveVersion(std::int64_t playerId) {
    std::lock_guard lock(mutex_);
    Statement q(*this, "SELECT version FROM archives WHERE player_id=?1");
    q.Bind(1, playerId);
    return q.Step() ? (int)q.Int(0) : 0;
}

std::optional<int> SqliteStore::SaveArchive(std::int64_t playerId, int sentVersion,
                                            const std::map<std::string, std::string>& entries,
                                            std::size_t maxAnswerBytes) {
    WriteScope w(*this);
    auto version = WriteArchive(playerId, sentVersion, entries, maxAnswerBytes);
    // Also runs when WriteArchive refused the save: nothing was changed, and the empty result is
    // returned once the batch is settled.
    w.Done();
    return version;
}

// Returns before the write is durable. An error while writing is thrown to the caller and `done`
// is not called; a failed commit or sync reaches `done` as an exception pointer.
void SqliteStore::SaveArchiveLater(std::int64_t playerId, int sentVersion,
                                   const std::map<std::string, std::string>& entries,
                                   std::size_t maxAnswerBytes, SaveDone done) {
    WriteScope w(*this);
    auto version = WriteArchive(playerId, sentVersion, entries, maxAnswerBytes);
    // The version is already decided here, but it is handed out only after the sync, on the
    // committer thread.
    w.DoneLater([done = std::move(done), version](bool ok) {
        if (ok) return done(version, nullptr);
        done(std::nullopt,
             std::make_exception_ptr(std::runtime_error("sqlite: the write could not be made durable")));
    });
}

// Within a write scope.
std::optional<int> SqliteStore::WriteArchive(std::int64_t playerId, int sentVersion,
                                             const std::map<std::string, std::string>& entries,
                                             std::size_t maxAnswerBytes) {
    // Merges the sent entries into the stored archive. Keys that are not sent stay as they are,
    // and the size limit applies to the merged result.
    int stored = 0;
    {
        Statement q(*this, "SELECT version FROM archives WHERE player_id=?1");
        q.Bind(1, playerId);
        if (q.Step()) stored = (int)q.Int(0);
    }
    std::map<std::string, std::size_t> sizes;
    {
        // Rows without a recorded size are estimated from their length. The casts to BLOB make
        // length() count bytes, not characters: "é" in UTF-8 counts as 2.
        Statement q(
            *this,
            "SELECT k, COALESCE(answer_bytes, ?2 * (length(CAST(k AS BLOB)) + length(CAST(v AS BLOB))) "
            "+ ?3) FROM archive_entries WHERE player_id=?1");
        q.Bind(1, playerId)
            .Bind(2, (std::int64_t)kLegacyEntryFactor)
            .Bind(3, (std::int64_t)kLegacyEntryExtra);
        while (q.Step()) sizes[q.Text(0)] = (std::size_t)q.Int(1);
    }
    std::map<std::string, std::size_t> added;
    // A sent entry replaces the size of the stored one with the same key. With a=100 and b=50
    // stored and b=70 sent, the entries count 170, not 220.
    for (const auto& [k, v] : entries) sizes[k] = added[k] = ArchiveEntryAnswerBytes(k, v);
    std::size_t total = kArchiveAnswerFrame;
    for (const auto& [k, n] : sizes) total += n;
    // Refused before the first write, so the stored entries and version stay untouched.
    if (total > maxAnswerBytes) return std::nullopt;
    for (const auto& [k, v] : entries) {
        Statement up(
            *this,
            "INSERT INTO archive_entries (player_id, k, v, answer_bytes) VALUES (?1, ?2, ?3, ?4) "
            "ON CONFLICT (player_id, k) DO UPDATE SET v=excluded.v, answer_bytes=excluded.answer_bytes");
        up.Bind(1, playerId).Bind(2, k).Bind(3, v).Bind(4, (std::int64_t)added[k]);
        up.Step();
    }
    // Goes past both sides: stored 5 and sent 3 give 6, stored 5 and sent 9 give 10. It advances
    // even when no entries were sent.
    int version = std::max(stored, sentVersion) + 1;
    {
        Statement up(
            *this,
            "INSERT INTO archives (player_id, version, updated_ms) VALUES (?1, ?2, ?3) "
            "ON CONFLICT (player_id) DO UPDATE SET version=excluded.version, updated_ms=excluded.updated_ms");
        up.Bind(1, playerId).Bind(2, (std::int64_t)version).Bind(3, NowMs());
        up.Step();
    }
    return version;
}

ArchiveSnapshot SqliteStore::LoadArchive(std::int64_t playerId) {
    // One lock covers both queries, so the version and the entries belong to the same save.
    std::lock_guard lock(mutex_);
    ArchiveSnapshot a;
    {
        Statement q(*this, "SELECT version FROM archives WHERE player_id=?1");
        q.Bind(1, playerId);
        if (q.Step()) a.version = (int)q.Int(0);
    }
    Statement q(*this, "SELECT k, v FROM archive_entries WHERE player_id=?1");
    q.Bind(1, playerId);
    while (q.Step()) a.entries[q.Text(0)] = q.Text(1);
    return a;
}

namespace {
// Fixes the column order its callers must select: player id, openid, value, name, avatar, extend
// field, province, city. The update time in column 8 is left to them. NULL texts become empty
// strings.
template <class Q>
ScoreRow ReadRow(const Q& q) {
    ScoreRow r;
    r.playerId = q.Int(0);
    r.openId = q.Text(1);
    r.value = q.Real(2);
    r.userName = q.Text(3);
    r.avatar = q.Text(4);
    r.extendField = q.Text(5);
    r.province = q.Text(6);
    r.city = q.Text(7);
    return r;
}
}  // namespace

// All updates share one savepoint, so either every score of the call is stored or none is.
std::vector<ScoreRow> SqliteStore::SaveScores(std::int64_t playerId, const std::vector<ScoreUpdate>& scores) {
    WriteScope w(*this);
    std::vector<ScoreRow> rows;
    for (const auto& s : scores) {
        // Keeps the best value and the time it was first reached. With 500 stored, 300 or another
        // 500 changes neither, while 700 replaces both. Name, avatar, province and the other
        // details are updated even by a lower score, wherever a value is given.
        Statement up(*this,
                     "INSERT INTO scores (score_key, player_id, value, user_name, avatar, extend_field, "
                     "province, city, "
                     "updated_ms) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9) "
                     "ON CONFLICT (score_key, player_id) DO UPDATE SET "
                     "value=MAX(scores.value, excluded.value), "
                     "updated_ms=CASE WHEN excluded.value > scores.value THEN excluded.updated_ms ELSE "
                     "scores.updated_ms END, "
                     "user_name=COALESCE(excluded.user_name, scores.user_name), "
                     "avatar=COALESCE(excluded.avatar, scores.avatar), "
                     "extend_field=COALESCE(excluded.extend_field, scores.extend_field), "
                     "province=COALESCE(excluded.province, scores.province), "
                     "city=COALESCE(excluded.city, scores.city)");
        up.Bind(1, s.key).Bind(2, playerId).Bind(3, s.value).Bind(4, s.userName).Bind(5, s.avatar);
        up.Bind(6, s.extendField).Bind(7, s.province).Bind(8, s.city).Bind(9, NowMs());
        up.Step();
    }
    // Read back after all the updates, so the caller gets the stored best rather than what was
    // sent, and a key sent twice shows its final value both times.
    for (const auto& s : scores) {
        Statement q(*this,
                    "SELECT s.player_id, p.openid, s.value, s.user_name, s.avatar, s.extend_field, "
                    "s.province, s.city, s.updated_ms FROM scores s JOIN players p ON p.id = s.player_id "
                    "WHERE s.score_key=?1 AND s.player_id=?2");
        q.Bind(1, s.key).Bind(2, playerId);
        if (q.Step()) {
            rows.push_back(ReadRow(q));
            rows.back().updatedMs = q.Int(8);
        }
    }
    w.Done();
    return rows;
}

// Equal values rank by who reached them first, then by the lower player id, so the order is total.
// PlayerScore counts by the same order, and the two must change together.
std::vector<ScoreRow> SqliteStore::TopScores(const std::string& umid, const std::string& key, int limit) {
    std::lock_guard lock(mutex_);
    Statement q(
        *this,
        "SELECT s.player_id, p.openid, s.value, s.user_name, s.avatar, s.extend_field, s.province, s.city, "
        "s.updated_ms FROM scores s JOIN players p ON p.id = s.player_id WHERE s.score_key=?1 AND p.umid=?2 "
        "ORDER BY s.value DESC, s.updated_ms, s.player_id LIMIT ?3");
    q.Bind(1, key).Bind(2, umid).Bind(3, (std::int64_t)limit);
    std::vector<ScoreRow> rows;
    while (q.Step()) {
        rows.push_back(ReadRow(q));
        rows.back().updatedMs = q.Int(8);
    }
    return rows;
}

// Returns the row and its rank from 1, or nothing when the player has no score under this key.
std::optional<std::pair<ScoreRow, int>> SqliteStore::PlayerScore(std::int64_t playerId,
                                                                 const std::string& umid,
                                                                 const std::string& key) {
    std::lock_guard lock(mutex_);
    ScoreRow row;
    std::int64_t updated = 0;
    {
        Statement q(*this,
                    "SELECT s.player_id, p.openid, s.value, s.user_name, s.avatar, s.extend_field, "
                    "s.province, s.city, "
                    "s.updated_ms FROM scores s JOIN players p ON p.id = s.player_id "
                    "WHERE s.score_key=?1 AND s.player_id=?2");
        q.Bind(1, key).Bind(2, playerId);
        if (!q.Step()) return std::nullopt;
        row = ReadRow(q);
        updated = q.Int(8);
    }
    // Counts the rows that sort ahead of this one. If others hold 900 and 700 at time 10, and this
    // player 700 at time 20, both are ahead, so the rank is 3.
    Statement q(*this,
                "SELECT COUNT(*) FROM scores s JOIN players p ON p.id = s.player_id WHERE s.score_key=?1 AND "
                "p.umid=?2 "
                "AND (s.value > ?3 OR (s.value = ?3 AND (s.updated_ms < ?4 OR (s.updated_ms = ?4 AND "
                "s.player_id < ?5))))");
    q.Bind(1, key).Bind(2, umid).Bind(3, row.value).Bind(4, updated).Bind(5, playerId);
    q.Step();
    return std::make_pair(row, (int)q.Int(0) + 1);
}

// Players without a province are left out. Values are summed as reals and the fraction is cut off
// afterwards, so 1.5 and 1.7 total 3. Equal totals sort by province name.
std::vector<ProvinceTotal> SqliteStore::ProvinceTotals(const std::string& umid, const std::string& key) {
    std::lock_guard lock(mutex_);
    Statement q(*this,
                "SELECT s.province, CAST(SUM(s.value) AS INTEGER), COUNT(*) FROM scores s JOIN players p "
                "ON p.id = s.player_id WHERE s.score_key=?1 AND p.umid=?2 AND s.province IS NOT NULL "
                "AND s.province <> '' GROUP BY s.province ORDER BY 2 DESC, 1");
    q.Bind(1, key).Bind(2, umid);
    std::vector<ProvinceTotal> out;
    while (q.Step()) out.push_back({q.Text(0), q.Int(1), (int)q.Int(2)});
    return out;
}

// Must run inside a WriteScope, which supplies both the mutex and the savepoint.
std::int64_t SqliteStore::InsertEvent(const EventRecord& e) {
    Statement ins(
        *this, "INSERT INTO events (family, received_ms, remote, headers, body) VALUES (?1, ?2, ?3, ?4, ?5)");
    // A receive time of 0 stands for "not set" and is replaced by the current time.
    ins.Bind(1, e.family)
        .Bind(2, e.receivedMs ? e.receivedMs : NowMs())
        .Bind(3, e.remote)
        .Bind(4, e.headersJson);
    ins.BindBlob(5, e.body);
    ins.Step();
    // The connection remembers just its last inserted row, so this must be read before another
    // writer gets the mutex.
    return sqlite3_last_insert_rowid(db_);
}

std::int64_t SqliteStore::AppendEvent(const EventRecord& e) {
    WriteScope w(*this);
    std::int64_t id = InsertEvent(e);  // its statement is reset before Done() lets other writers in
    w.Done();
    return id;
}

void SqliteStore::AppendEventLater(const EventRecord& e, EventDone done) {
    WriteScope w(*this);
    std::int64_t id = InsertEvent(e);
    // The id exists as soon as the row is inserted, but `done` gets it only after the sync; on
    // failure it gets 0 and the error.
    w.DoneLater([done = std::move(done), id](bool ok) {
        if (ok) return done(id, nullptr);
        done(0, std::make_exception_ptr(std::runtime_error("sqlite: the write could not be made durable")));
    });
}

// Returns the new event's id, or nothing when the key is still remembered. The key and the event
// share a savepoint, so a key is never kept without its event.
std::optional<std::int64_t> SqliteStore::AppendEventOnce(const EventRecord& e, const std::string& onceKey,
                                                         std::int64_t keepMs) {
    WriteScope w(*this);
    std::int64_t now = NowMs();
    {
        // Removes every expired key, not just this one, by the keepMs of the current call. At time
        // 5000 with keepMs 1000, a key from 3999 goes and one from 4000 stays.
        Statement old(*this, "DELETE FROM once_keys WHERE received_ms < ?1");
        old.Bind(1, now - keepMs);
        old.Step();
    }
    bool fresh = false;
    {
        // The primary key decides: a key that survived the cleanup makes this insert change no
        // rows, which marks a repeat.
        Statement ins(*this,
                      "INSERT INTO once_keys (once_key, received_ms) VALUES (?1, ?2) ON CONFLICT DO NOTHING");
        ins.Bind(1, onceKey).Bind(2, now);
        ins.Step();
        fresh = sqlite3_changes(db_) > 0;
    }
    std::optional<std::int64_t> id;
    if (fresh) id = InsertEvent(e);
    // A repeat waits too: the first copy may still be in the batch being made durable.
    w.Done();
    return id;
}

// Oldest first, so when there are more events than the limit, the newest are the ones left out.
std::vector<EventRecord> SqliteStore::Events(const std::string& family, int limit) {
    std::lock_guard lock(mutex_);
    Statement q(*this,
                "SELECT id, family, received_ms, remote, headers, body FROM events WHERE family=?1 ORDER BY "
                "id LIMIT ?2");
    q.Bind(1, family).Bind(2, (std::int64_t)limit);
    std::vector<EventRecord> out;
    while (q.Step()) out.push_back({q.Int(0), q.Text(1), q.Int(2), q.Text(3), q.Text(4), q.Text(5)});
    return out;
}

// Adds a row each time and keeps the earlier ones; the stored time is taken at this call.
void SqliteStore::SaveVerification(const Verification& v) {
    WriteScope w(*this);
    {  // statements are reset before Done() lets other writers in
        Statement ins(*this,
                      "INSERT INTO verifications (player_id, id_hash, adult, pi, verified_ms) VALUES (?1, "
                      "?2, ?3, ?4, ?5)");
        ins.Bind(1, v.playerId)
            .Bind(2, v.idHash)
            .Bind(3, (std::int64_t)v.adult)
            .Bind(4, v.pi)
            .Bind(5, NowMs());
        ins.Step();
    }
    w.Done();
}

// In the order they were saved, so the latest verification comes last.
std::vector<Verification> SqliteStore::Verifications(std::int64_t playerId) {
    std::lock_guard lock(mutex_);
    Statement q(*this,
                "SELECT player_id, id_hash, adult, pi, verified_ms FROM verifications WHERE player_id=?1 "
                "ORDER BY id");
    q.Bind(1, playerId);
    std::vector<Verification> out;
    while (q.Step()) out.push_back({q.Int(0), q.Text(1), q.Int(2) != 0, q.Text(3), q.Int(4)});
    return out;
}

std::int64_t SqliteStore::Subscribe(const Subscription& s) {
    WriteScope w(*this);
    std::int64_t id = 0;
    {  // statements are reset before Done() lets other writers in
        Statement ins(
            *this,
            "INSERT INTO subscriptions (player_id, template_id, data, expire, message_type, created_ms) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
        ins.Bind(1, s.playerId).Bind(2, s.templateId).Bind(3, s.dataJson).Bind(4, (std::int64_t)s.expire);
        ins.Bind(5, s.messageType).Bind(6, NowMs());
        ins.Step();
        // Read inside the scope, before Done() lets another writer insert a row.
        id = sqlite3_last_insert_rowid(db_);
    }
    w.Done();
    return id;
}

// Cancelled rows are stamped, not deleted. Rows cancelled earlier keep their time and are not
// counted, so repeating the call returns 0.
int SqliteStore::CancelSubscriptions(std::int64_t playerId, const std::string& templateId) {
    WriteScope w(*this);
    int n = 0;
    {  // statements are reset before Done() lets other writers in
        Statement up(*this,
                     "UPDATE subscriptions SET cancelled_ms=?3 WHERE player_id=?1 AND template_id=?2 AND "
                     "cancelled_ms IS NULL");
        up.Bind(1, playerId).Bind(2, templateId).Bind(3, NowMs());
        up.Step();
        n = sqlite3_changes(db_);
    }
    w.Done();
    return n;
}

// Cancelled subscriptions are included; callers tell them apart by cancelledMs.
std::vector<Subscription> SqliteStore::Subscriptions(std::int64_t playerId) {
    std::lock_guard lock(mutex_);
    Statement q(*this,
                "SELECT id, player_id, template_id, data, message_type, expire, created_ms, cancelled_ms "
                "FROM subscriptions WHERE player_id=?1 ORDER BY id");
    q.Bind(1, playerId);
    std::vector<Subscription> out;
    while (q.Step()) {
        Subscription s{q.Int(0),  q.Int(1),      q.Text(2), q.Text(3),
                       q.Text(4), (int)q.Int(5), q.Int(6),  std::nullopt};
        // Int() would read NULL as 0, so the check is needed to keep "not cancelled" distinct from
        // a time.
        if (!q.Null(7)) s.cancelledMs = q.Int(7);
        out.push_back(s);
    }
    return out;
}

}  // namespace vesko::server
