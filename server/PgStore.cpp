/*
 * Stores players, archives, scores, events, verifications and subscriptions in PostgreSQL over a
 * pool of libpq connections. Plain operations lease a connection, run their statements on it and
 * give it back. Archive saves and appended events are queued instead: runner threads gather what
 * waits into batches and call back once the outcome is known. A listener thread on a connection of
 * its own hears announcements of saved scores and archives, which lets archive versions be
 * answered from memory for a while. The destructor lets the runners empty their queues before any
 * connection is closed.
 */
#include "server/PgStore.h"

#include <libpq-fe.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <future>
#include <iterator>
#include <new>
#include <optional>
#include <random>
#include <regex>
#include <stdexcept>
#include <string_view>

namespace vesko::server {

namespace {

// One statement parameter. An empty optional becomes SQL NULL, while an empty string stays an
// empty string; numbers travel as text and the server converts them to the type the statement
// needs.
struct Param {
    std::optional<std::string> value;
    bool binary = false;
    Param(std::string v) : value(std::move(v)) {}
    Param(const char* v) : value(std::string(v)) {}
    Param(std::optional<std::string> v) : value(std::move(v)) {}
    Param(std::int64_t v) : value(std::to_string(v)) {}
    Param(int v) : value(std::to_string(v)) {}
    // Seventeen significant digits are enough for a double to come back from its text as exactly
    // the same value; fewer could change a score on its way through the database.
    Param(double v) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.17g", v);
        value = buf;
    }
    // Marks the value as binary, so it goes out with its length and may hold NUL bytes, which
    // PackedParams refuses in a text value.
    static Param Bytes(std::string v) {
        Param p(std::move(v));
        p.binary = true;
        return p;
    }
};

// Owns one PGresult and frees it, hence no copying. Results are requested in text form, so the
// accessors parse text. A NULL reads as "" through Text, but Int and Real throw on it because
// there is no number to parse: ask Null first where a column may be NULL.
class Result {
public:
    explicit Result(PGresult* r) : r_(r) {}
    ~Result() { PQclear(r_); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    int Rows() const { return PQntuples(r_); }
    ExecStatusType Status() const { return PQresultStatus(r_); }
    bool Null(int row, int c) const { return PQgetisnull(r_, row, c); }
    std::string Text(int row, int c) const {
        return std::string(PQgetvalue(r_, row, c), PQgetlength(r_, row, c));
    }
    std::int64_t Int(int row, int c) const { return std::stoll(PQgetvalue(r_, row, c)); }
    double Real(int row, int c) const { return std::stod(PQgetvalue(r_, row, c)); }
    // A bytea column arrives in its escaped text form; libpq decodes it into a buffer of its own,
    // which is copied and then given back with PQfreemem.
    std::string Bytes(int row, int c) const {
        std::size_t n = 0;
        unsigned char* p = PQunescapeBytea((const unsigned char*)PQgetvalue(r_, row, c), &n);
        if (!p) throw std::runtime_error("postgresql: bad bytea");
        std::string out((const char*)p, n);
        PQfreemem(p);
        return out;
    }
    int Affected() const { return std::atoi(PQcmdTuples(r_)); }

private:
    PGresult* r_;
};

// Parameters as libpq takes them: values, lengths and formats side by side.
struct PackedParams {
    // These pointers lead into the Param objects, so the parameters must outlive this object and
    // stay unchanged until libpq has taken them.
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    explicit PackedParams(const std::vector<Param>& params) {
        for (const auto& p : params) {
            // libpq sends text parameters as C strings: a NUL would silently cut the value.
            if (!p.binary && p.value && p.value->find('\0') != std::string::npos)
                throw std::invalid_argument("postgresql: a text value holds a NUL character");
            values.push_back(p.value ? p.value->data() : nullptr);
            lengths.push_back(p.value ? (int)p.value->size() : 0);
            formats.push_back(p.binary ? 1 : 0);
        }
    }
};

// Runs one statement and waits for it. Anything but plain success becomes a std::runtime_error
// with the server's message, and the failed result is freed before the throw. The extended
// protocol used here takes a single statement per call, so a text with several needs PQexec.
std::unique_ptr<Result> Run(pg_conn* c, const char* sql, const std::vector<Param>& params = {}) {
    const PackedParams packed(params);
    PGresult* r = PQexecParams(c, sql, (int)params.size(), nullptr, packed.values.data(),
                               packed.lengths.data(), packed.formats.data(), 0);
    auto status = PQresultStatus(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        std::string msg = PQresultErrorMessage(r);
        PQclear(r);
        if (!msg.empty() && msg.back() == '\n') msg.pop_back();
        throw std::runtime_error("postgresql: " + msg);
    }
    return std::make_unique<Result>(r);
}

// The archive save's statements, prepared once on each connection (and again after it is
// re-established): a save's batch then costs the database no parsing or planning.
const std::pair<const char*, const char*> kSaveStatements[] = {
    {"vesko_save_row",
     "INSERT INTO archives (player_id, version, updated_ms) VALUES ($1, 0, $2) ON CONFLICT (player_id) DO "
     "NOTHING"},
    {"vesko_save_lock", "SELECT version, save_tag FROM archives WHERE player_id=$1 FOR UPDATE"},
    {"vesko_save_sizes",
     "SELECT k, COALESCE(answer_bytes, $2 * (octet_length(k) + octet_length(v)) + $3) FROM archive_entries "
     "WHERE player_id=$1"},
    {"vesko_save_entry",
     "INSERT INTO archive_entries (player_id, k, v, answer_bytes) VALUES ($1, $2, $3, $4) "
     "ON CONFLICT (player_id, k) DO UPDATE SET v=excluded.v, answer_bytes=excluded.answer_bytes"},
    {"vesko_save_version", "UPDATE archives SET version=$2, updated_ms=$3, save_tag=$4 WHERE player_id=$1"},
    {"vesko_save_notify", "SELECT pg_notify('vesko_archives', $1)"},
    // The whole write in one statement, taken only while the stored version and tag are still $2
    // and $9 (so the stored entries are still the ones the batch was checked against); no row
    // when they are not.
    {"vesko_save_if_unchanged",
     "WITH claimed AS (UPDATE archives SET version=$3::integer, updated_ms=$4::bigint, save_tag=$10::bigint "
     "WHERE player_id=$1::bigint AND version=$2::integer AND save_tag=$9::bigint RETURNING player_id), "
     "written AS (INSERT INTO archive_entries (player_id, k, v, answer_bytes) "
     "SELECT c.player_id, e.k, e.v, e.n FROM claimed c, unnest($5::text[], $6::text[], $7::bigint[]) AS e(k, "
     "v, n) "
     "ON CONFLICT (player_id, k) DO UPDATE SET v=excluded.v, answer_bytes=excluded.answer_bytes) "
     "SELECT pg_notify('vesko_archives', $8::text) FROM claimed"},
    // A batch of refusals only: they hold while the archive is still the one they were checked against.
    {"vesko_save_unchanged", "SELECT 1 FROM archives WHERE player_id=$1 AND version=$2 AND save_tag=$3"},
};

// An array parameter in PostgreSQL's text form: every element quoted, so no key or value can
// change the array's shape.
std::string TextArray(const std::vector<const std::string*>& items) {
    // Quotes and backslashes get a backslash in front: the two items a"b and c become
    // {"a\"b","c"}. With no items the result is {}, which unnest turns into no rows.
    std::string out = "{";
    for (std::size_t i = 0; i < items.size(); ++i) {
        out += i ? ",\"" : "\"";
        for (char ch : *items[i]) {
            if (ch == '"' || ch == '\\') out += '\\';
            out += ch;
        }
        out += '"';
    }
    return out + "}";
}

// Digits need no quoting: 3 and 5 become {3,5}. The array must have as many items as the key and
// value arrays beside it, since the statement unnests them in parallel.
template <class N>
std::string NumberArray(const std::vector<N>& items) {
    std::string out = "{";
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + std::to_string(items[i]);
    return out + "}";
}

// Run at each start, so every statement must do nothing when its work is done already. The ALTER
// lines matter for tables that exist without those columns, which CREATE TABLE IF NOT EXISTS
// leaves alone. A NULL answer_bytes is allowed: the save's size query then estimates it from the
// lengths of key and value.
const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS players (
  id BIGSERIAL PRIMARY KEY,
  umid TEXT NOT NULL, channel TEXT NOT NULL, platform TEXT NOT NULL, uuid TEXT NOT NULL, openid TEXT NOT NULL,
  user_tag TEXT NOT NULL, created_ms BIGINT NOT NULL,
  UNIQUE (umid, channel, platform, uuid, openid));
CREATE TABLE IF NOT EXISTS archives (
  player_id BIGINT PRIMARY KEY REFERENCES players(id), version INTEGER NOT NULL, updated_ms BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS archive_entries (
  player_id BIGINT NOT NULL REFERENCES players(id), k TEXT NOT NULL, v TEXT NOT NULL, answer_bytes BIGINT,
  PRIMARY KEY (player_id, k));
ALTER TABLE archive_entries ADD COLUMN IF NOT EXISTS answer_bytes BIGINT;
ALTER TABLE archives ADD COLUMN IF NOT EXISTS save_tag BIGINT NOT NULL DEFAULT 0;
CREATE TABLE IF NOT EXISTS scores (
  score_key TEXT NOT NULL, player_id BIGINT NOT NULL REFERENCES players(id), value DOUBLE PRECISION NOT NULL,
  user_name TEXT, avatar TEXT, extend_field TEXT, province TEXT, city TEXT, updated_ms BIGINT NOT NULL,
  PRIMARY KEY (score_key, player_id));
CREATE INDEX IF NOT EXISTS scores_by_value ON scores (score_key, value DESC, updated_ms, player_id);
CREATE TABLE IF NOT EXISTS events (
  id BIGSERIAL PRIMARY KEY, family TEXT NOT NULL, received_ms BIGINT NOT NULL,
  remote TEXT NOT NULL, headers TEXT NOT NULL, body BYTEA NOT NULL);
CREATE INDEX IF NOT EXISTS events_by_family ON events (family, id);
CREATE TABLE IF NOT EXISTS once_keys (once_key TEXT PRIMARY KEY, received_ms BIGINT NOT NULL);
CREATE INDEX IF NOT EXISTS once_keys_by_age ON once_keys (received_ms);
CREATE TABLE IF NOT EXISTS verifications (
  id BIGSERIAL PRIMARY KEY, player_id BIGINT NOT NULL REFERENCES players(id),
  id_hash TEXT NOT NULL, adult BOOLEAN NOT NULL, pi TEXT NOT NULL, verified_ms BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS subscriptions (
  id BIGSERIAL PRIMARY KEY, player_id BIGINT NOT NULL REFERENCES players(id),
  template_id TEXT NOT NULL, data TEXT NOT NULL, expire INTEGER NOT NULL, message_type TEXT NOT NULL,
  created_ms BIGINT NOT NULL, cancelled_ms BIGINT);
)";

// Rolls back unless committed.
class Tx {
public:
    // Declare the Tx after the Lease it uses: destruction runs backwards, so the rollback happens
    // while the connection is still held and no other thread can get it with a transaction open.
    explicit Tx(pg_conn* c) : c_(c) { Run(c_, "BEGIN"); }
    ~Tx() {
        // Sent with PQexec and its result dropped, because Run could throw, and a destructor may
        // be running while another exception unwinds.
        if (c_) PQclear(PQexec(c_, "ROLLBACK"));
    }
    void Commit() {
        Run(c_, "COMMIT");
        // Reached only when COMMIT succeeded; if it threw, the pointer is still set and the
        // destructor sends the ROLLBACK.
        c_ = nullptr;
    }

private:
    pg_conn* c_;
};

}  // namespace

namespace {
// Expects the first eight columns in this order. Column 8 is left to the caller because it differs
// between queries: a time in most of them, a count in PlayerScore. NULL texts become empty
// strings.
ScoreRow ReadRow(const Result& r, int i) {
    ScoreRow row;
    row.playerId = r.Int(i, 0);
    row.openId = r.Text(i, 1);
    row.value = r.Real(i, 2);
    row.userName = r.Text(i, 3);
    row.avatar = r.Text(i, 4);
    row.extendField = r.Text(i, 5);
    row.province = r.Text(i, 6);
    row.city = r.Text(i, 7);
    return row;
}
}  // namespace

// A connection borrowed from the pool for one operation.
class PgStore::Lease {
public:
    // With `yieldedTo` a wait for a connection is counted, and save lanes that see the count
    // finish up and give their connections back. The lanes themselves pass false, so their own
    // waiting does not press other lanes to stop.
    explicit Lease(PgStore& s, bool yieldedTo = true) : s_(s), c_(s.Acquire(yieldedTo)) {}
    ~Lease() { s_.Release(c_); }
    pg_conn* get() const { return c_; }

private:
    PgStore& s_;
    pg_conn* c_;
};

std::string PgStore::Redact(const std::string& uri) {
    static const std::regex password(R"(^([a-z]+://[^:/@]*):[^@]*@)");
    std::string out = std::regex_replace(uri, password, "$1:***@");
    static const std::regex param(R"((password=)[^&]*)");
    return std::regex_replace(out, param, "$1***");
}

// Opens the whole pool up front, at least one connection, and creates the tables on the first. A
// constructor that throws gets no destructor call, so the outer catch closes what was opened. The
// threads start last, when the pool and the tables are ready for them.
PgStore::PgStore(const std::string& uri, int connections) : uri_(uri) {
    if (connections < 1) connections = 1;
    try {
        for (int i = 0; i < connections; ++i) {
            pg_conn* c = PQconnectdb(uri.c_str());
            if (PQstatus(c) != CONNECTION_OK) {
                std::string msg = PQerrorMessage(c);
                PQfinish(c);
                if (!msg.empty() && msg.back() == '\n') msg.pop_back();
                throw std::runtime_error("postgresql: cannot connect to " + Redact(uri) + ": " + msg);
            }
            // `all_` owns the connections until the end, while `idle_` lists those free to lease;
            // a leased connection is in `all_` alone.
            all_.push_back(c);
            idle_.push_back(c);
        }
        pg_conn* c = all_.front();
        PQclear(PQexec(c, "SET client_min_messages TO WARNING"));
        // Processes starting together must not race on creating the tables.
        Run(c, "SELECT pg_advisory_lock(860086)");
        // The advisory lock belongs to the session, not to a transaction, so it has to be released
        // on the failing path too.
        try {
            // Several statements in one text: only the simple query protocol takes them.
            PGresult* r = PQexec(c, kSchema);
            // PQexec stops at the first failing statement and returns that result, otherwise the
            // last one, so this one status speaks for the whole text. The text also runs as a
            // single transaction: a failure leaves no half-made set of tables.
            bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
            std::string msg = ok ? "" : PQresultErrorMessage(r);
            PQclear(r);
            if (!ok) throw std::runtime_error("postgresql: creating the tables: " + msg);
        } catch (...) {
            PQclear(PQexec(c, "SELECT pg_advisory_unlock(860086)"));
            throw;
        }
        Run(c, "SELECT pg_advisory_unlock(860086)");
    } catch (...) {
        for (auto* c : all_) PQfinish(c);
        throw;
    }
    for (int i = 0; i < kEventBatchesInFlight; ++i) runners_.emplace_back([this] { RunEventBatches(); });
    // Half the pool, but from 1 to 16: 1 connection gives 1 runner, 10 give 5, and 40 give 16. A
    // runner keeps its connection for as long as its player's turn lasts, so a runner per
    // connection could leave nothing for the other operations.
    for (int i = 0; i < std::clamp(connections / 2, 1, 16); ++i)
        runners_.emplace_back([this] { RunSaveQueues(); });
}

PgStore::~PgStore() {
    {
        // Both mutexes are held while the flag changes, so no runner can test its condition, miss
        // the flag and then sleep through the notification. The connections may be closed only
        // after the joins, because the runners still use them to drain their queues.
        std::scoped_lock lock(eventsMutex_, savesMutex_);
        stopping_ = true;
    }
    eventsCv_.notify_all();
    savesCv_.notify_all();
    for (auto& t : runners_) t.join();
    if (listener_.joinable()) listener_.join();
    for (auto* c : all_) PQfinish(c);
}

// A second call changes nothing. The callbacks are stored before the thread starts, so the thread
// can read them without a lock.
void PgStore::WatchScores(ScoreWatch watch) {
    if (listener_.joinable()) return;
    watch_ = std::move(watch);
    listener_ = std::thread([this] { Listen(); });
}

// Every saved score is announced on the channel "vesko_scores" as "<player id> <key>"; this
// connection reads each announced row and hands it on.
void PgStore::Listen() {
    // Each round is one connection: connect, listen, forget what was known, serve announcements
    // until something fails, then start over. The connection is not from the pool, since it is
    // held for the thread's whole life.
    while (!stopping_) {
        pg_conn* c = PQconnectdb(uri_.c_str());
        bool ok = PQstatus(c) == CONNECTION_OK;
        if (ok) {
            PGresult* r = PQexec(c, "LISTEN vesko_scores; LISTEN vesko_archives");
            ok = PQresultStatus(r) == PGRES_COMMAND_OK;
            PQclear(r);
        }
        // Whatever changed while nobody listened is unknown.
        if (watch_.lost) watch_.lost();
        {
            // Each successful LISTEN gets a new epoch number, and 0 means nobody listens. The
            // number is given out after LISTEN took effect, so a version read under it cannot
            // change without an announcement reaching this thread.
            std::lock_guard lock(versionsMutex_);
            versions_.clear();
            listenEpoch_ = ok ? epochs_ += 1 : 0;
        }
        // The 200 ms limit on poll is how long a stop can go unnoticed here. A timeout or an
        // interrupted wait simply goes on to PQconsumeInput, which is content with finding no
        // data.
        while (ok && !stopping_) {
            pollfd p{PQsocket(c), POLLIN, 0};
            if (::poll(&p, 1, 200) < 0 && errno != EINTR) break;
            if (!PQconsumeInput(c)) break;
            while (PGnotify* n = PQnotifies(c)) {
                // The payload is copied before the notification is freed. The query further down
                // may itself bring in more notifications; the loop asks PQnotifies again and so
                // picks those up as well.
                std::string payload = n->extra;
                bool archive = std::string_view(n->relname) == "vesko_archives";
                PQfreemem(n);
                if (archive) {
                    long long id = 0;
                    int version = 0;
                    // The payload "42 7" means that player 42's archive is now at version 7. It
                    // counts as announced, not read, so it can raise a known version but does not
                    // renew its trust.
                    if (std::sscanf(payload.c_str(), "%lld %d", &id, &version) == 2)
                        SawVersion(id, version, false, 0);
                    continue;
                }
                // The split is at the first space, so a key may contain spaces itself: "42 weekly
                // best" gives the id 42 and the key "weekly best".
                auto space = payload.find(' ');
                if (space == std::string::npos) continue;
                std::string id = payload.substr(0, space), key = payload.substr(space + 1);
                try {
                    auto row =
                        Run(c,
                            "SELECT s.player_id, p.openid, s.value, s.user_name, s.avatar, s.extend_field, "
                            "s.province, s.city, s.updated_ms, p.umid FROM scores s JOIN players p ON p.id = "
                            "s.player_id WHERE s.score_key=$1 AND s.player_id=$2",
                            {key, (std::int64_t)std::stoll(id)});
                    if (row->Rows() == 0) continue;
                    ScoreRow sr = ReadRow(*row, 0);
                    sr.updatedMs = row->Int(0, 8);
                    if (watch_.changed) watch_.changed(row->Text(0, 9), key, sr);
                } catch (const std::exception&) {
                    // One bad payload or failed query costs only that announcement. The listener
                    // reconnects only if the connection itself is gone, since a reconnect makes
                    // everything known so far worthless.
                    ok = PQstatus(c) == CONNECTION_OK;
                    if (!ok) break;
                }
            }
        }
        {
            // From here until the next successful LISTEN changes go unheard, so the versions are
            // dropped at once rather than at the reconnect; with epoch 0 SawVersion stores nothing
            // new either.
            std::lock_guard lock(versionsMutex_);
            versions_.clear();
            listenEpoch_ = 0;
        }
        PQfinish(c);
        // About a second between attempts, slept in tenths so that a stop is noticed quickly.
        for (int i = 0; i < 10 && !stopping_; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// On a connection leased by the caller.
void PgStore::PrepareSaves(pg_conn* c) {
    // Prepared statements live in the server session. PQreset keeps the pg_conn pointer but starts
    // a new session, so the pointer alone proves nothing; the backend's process id tells whether
    // this session is the one that was prepared.
    int backend = PQbackendPID(c);
    {
        std::lock_guard lock(mutex_);
        auto it = preparedOn_.find(c);
        if (it != preparedOn_.end() && it->second == backend) return;
    }
    // The mutex is not held during these round trips, as Acquire and Release need it. If one
    // fails, nothing is recorded and the next attempt goes through all the statements again.
    for (const auto& [name, sql] : kSaveStatements) {
        PGresult* r = PQprepare(c, name, sql, 0, nullptr);
        bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        std::string msg = ok ? "" : PQresultErrorMessage(r);
        PQclear(r);
        // Prepared already by an earlier attempt on this very session: as good.
        if (!ok && msg.find("already exists") == std::string::npos)
            throw std::runtime_error("postgresql: preparing " + std::string(name) + ": " + msg);
    }
    std::lock_guard lock(mutex_);
    preparedOn_[c] = backend;
}

pg_conn* PgStore::Acquire(bool yieldedTo) {
    std::unique_lock lock(mutex_);
    if (idle_.empty()) {
        // Counted under the same lock as the wait, and taken back as soon as a connection was
        // found, so the count covers the threads blocked here and no others.
        if (yieldedTo) ++connectionWaiters_;
        available_.wait(lock, [&] { return !idle_.empty(); });
        if (yieldedTo) --connectionWaiters_;
    }
    pg_conn* c = idle_.back();
    idle_.pop_back();
    lock.unlock();
    // Done after unlocking, because a reconnect can take long and would hold up every other lease.
    // PQstatus tells what libpq last noticed: a connection that died while idle still looks good
    // and fails at its first statement. If the reset fails too, the connection is returned anyway
    // and the caller's statement reports it.
    if (PQstatus(c) != CONNECTION_OK) PQreset(c);
    return c;
}

void PgStore::Release(pg_conn* c) {
    {
        std::lock_guard lock(mutex_);
        idle_.push_back(c);
    }
    available_.notify_one();
}

// Find, then insert, then find again. `newTag` is used only when the player is new; an existing
// player keeps the stored tag. The last member of the answer tells whether this call created the
// player.
Player PgStore::LoginPlayer(const Identity& who, const std::string& newTag) {
    Lease l(*this);
    static const char* find =
        "SELECT id, user_tag FROM players WHERE umid=$1 AND channel=$2 AND platform=$3 AND uuid=$4 AND "
        "openid=$5";
    std::vector<Param> key{who.umid, who.channel, who.platform, who.uuid, who.openid};
    auto r = Run(l.get(), find, key);
    if (r->Rows() > 0) return {r->Int(0, 0), r->Text(0, 1), false};
    auto params = key;
    params.emplace_back(newTag);
    params.emplace_back(NowMs());
    auto ins = Run(l.get(),
                   "INSERT INTO players (umid, channel, platform, uuid, openid, user_tag, created_ms) "
                   "VALUES ($1, $2, $3, $4, $5, $6, $7) ON CONFLICT DO NOTHING RETURNING id, user_tag",
                   params);
    if (ins->Rows() > 0) return {ins->Int(0, 0), ins->Text(0, 1), true};
    // Another process created the player between the two statements.
    r = Run(l.get(), find, key);
    // The conflict showed that the row exists, and outside a transaction each statement sees what
    // has been committed by then, so this second search normally finds it.
    if (r->Rows() == 0) throw std::runtime_error("postgresql: player vanished");
    return {r->Int(0, 0), r->Text(0, 1), false};
}

// Under no lock. `read`: from the database just now (it renews the trust), else announced.
void PgStore::SawVersion(std::int64_t playerId, int version, bool read, std::uint64_t epoch) {
    std::lock_guard lock(versionsMutex_);
    if (listenEpoch_ == 0) return;
    auto it = versions_.find(playerId);
    if (it == versions_.end()) {
        // An announcement for a player not read here says nothing about the others.
        if (read && epoch == listenEpoch_)
            versions_.emplace(playerId, KnownVersion{version, std::chrono::steady_clock::now(), epoch});
        return;
    }
    // A known version never goes down. If 7 was announced while a slower read was bringing back 6,
    // the maximum keeps 7.
    it->second.version = std::max(it->second.version, version);
    // A read begun under an earlier epoch may have missed an announcement during the gap, so it
    // must not renew the trust.
    if (read && epoch == listenEpoch_) it->second.readAt = std::chrono::steady_clock::now();
}

// Answers from memory only if the player was read in the current listening epoch and less than
// kVersionTrust ago. Announcements do not move `readAt`, so even a busy archive is read from the
// database again from time to time.
std::optional<int> PgStore::KnownArchiveVersion(std::int64_t playerId) {
    std::lock_guard lock(versionsMutex_);
    auto it = versions_.find(playerId);
    if (it == versions_.end() || it->second.epoch != listenEpoch_ ||
        std::chrono::steady_clock::now() - it->second.readAt >= kVersionTrust)
        return std::nullopt;
    return it->second.version;
}

// A known version costs no connection. Otherwise the database is asked and the answer remembered
// for next time; a player without an archive row has version 0.
int PgStore::ArchiveVersion(std::int64_t playerId) {
    if (auto known = KnownArchiveVersion(playerId)) return *known;
    std::uint64_t epoch;
    {
        std::lock_guard lock(versionsMutex_);
        epoch = listenEpoch_;  // taken before the read: an announcement after it is not missed
    }
    Lease l(*this);
    auto r = Run(l.get(), "SELECT version FROM archives WHERE player_id=$1", {playerId});
    int version = r->Rows() ? (int)r->Int(0, 0) : 0;
    SawVersion(playerId, version, true, epoch);
    return version;
}

// The blocking form of SaveArchiveLater. It returns the new version, or nullopt when the merged
// archive would exceed `maxAnswerBytes`; failures are rethrown on the calling thread. The callback
// may refer to the local promise because this function does not leave before it has been called.
std::optional<int> PgStore::SaveArchive(std::int64_t playerId, int sentVersion,
                                        const std::map<std::string, std::string>& entries,
                                        std::size_t maxAnswerBytes) {
    std::promise<std::pair<std::optional<int>, std::exception_ptr>> outcome;
    auto saved = outcome.get_future();
    SaveArchiveLater(playerId, sentVersion, entries, maxAnswerBytes,
                     [&outcome](std::optional<int> v, std::exception_ptr e) {
                         outcome.set_value({v, e});
                     });
    auto [version, error] = saved.get();
    if (error) std::rethrow_exception(error);
    return version;
}

// Queues a copy of the entries and returns. `done` is called later, on a save runner's thread,
// with the version, nullopt for a refusal, or an error.
void PgStore::SaveArchiveLater(std::int64_t playerId, int sentVersion,
                               const std::map<std::string, std::string>& entries, std::size_t maxAnswerBytes,
                               SaveDone done) {
    auto save = std::make_unique<PendingSave>();
    save->sentVersion = sentVersion;
    save->entries = entries;
    save->maxAnswerBytes = maxAnswerBytes;
    save->done = std::move(done);
    std::lock_guard lock(savesMutex_);
    SaveQueue& q = saveQueues_[playerId];
    q.waiting.push_back(std::move(save));
    // `running` holds from here until the queue is erased, so a player is listed as ready or
    // served by one runner, never twice. This is what keeps one player's saves in arrival order
    // within this process.
    if (!q.running) {
        q.running = true;
        readyPlayers_.push_back(playerId);
        savesCv_.notify_one();
    } else if (q.wantsMore && q.wake >= 0) {
        // Cleared so that one wake-up serves however many saves arrive before the lane looks. When
        // the lane has not asked for more, no wake-up is needed: it looks at the queue on its next
        // turn anyway.
        q.wantsMore = false;
        std::uint64_t one = 1;
        if (::write(q.wake, &one, sizeof one) < 0) {
        }  // fails only with the counter full: signalled anyway
    }
}

namespace {

// A batch's saves in arrival order, each merged over the ones before it, from a stored state.
struct SavePlan {
    // Per key, the last accepted value and its size.
    std::map<std::string, std::pair<const std::string*, std::size_t>> written;
    // One answer per save in the same order, nullopt for a refused one. Succeed pairs them with
    // the saves by index.
    std::vector<std::optional<int>> answers;
    bool accepted = false;  // one save or more: the version moves (even with no entries)
    int version = 0;
    std::map<std::string, std::size_t> sizes;
};

// Works out in memory what a batch does to a stored state. `written` points into the saves' own
// entries, so the saves must stay alive until the statements built from the plan are queued.
template <class Saves>
SavePlan PlanSaves(const Saves& saves, int version, std::map<std::string, std::size_t> sizes) {
    SavePlan plan;
    for (const auto& save : saves) {
        // Merged into a copy first, so that a save over its limit leaves no trace: the ones after
        // it are judged as if it had never come. A key sent again replaces its old size instead of
        // adding to it.
        auto next = sizes;
        std::map<std::string, std::size_t> added;
        for (const auto& [k, v] : save->entries) next[k] = added[k] = ArchiveEntryAnswerBytes(k, v);
        std::size_t total = kArchiveAnswerFrame;
        for (const auto& [k, n] : next) total += n;
        if (total > save->maxAnswerBytes) {
            plan.answers.push_back(std::nullopt);
            continue;
        }
        sizes.swap(next);
        for (const auto& [k, v] : save->entries) plan.written[k] = {&v, added[k]};
        // One above both the stored and the sent version. From stored version 5, saves that sent
        // 5, 9 and 3 get 6, 10 and 11: a client that is ahead pulls the version up, and one that
        // is behind cannot pull it down.
        version = std::max(version, save->sentVersion) + 1;
        plan.accepted = true;
        plan.answers.push_back(version);
    }
    plan.version = version;
    plan.sizes = std::move(sizes);
    return plan;
}

// A new tag for a version written: random, and never the one it replaces.
std::int64_t FreshTag(std::int64_t replaced) {
    // One generator per thread, so runners draw tags without a lock.
    thread_local std::mt19937_64 random = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }();
    std::int64_t tag;
    // The shift drops the top bit, so the tag is never negative as a BIGINT. Zero is left out
    // because it is the column's default, the tag of an archive no save has tagged yet.
    do tag = (std::int64_t)(random() >> 1);
    while (tag == replaced || tag == 0);
    return tag;
}

// Lets Send fail the one save concerned. Found later, by PackedParams, the NUL would throw in the
// middle of a batch and take the other saves and the pipeline with it.
bool HoldsNul(const std::map<std::string, std::string>& entries) {
    for (const auto& [k, v] : entries)
        if (k.find('\0') != std::string::npos || v.find('\0') != std::string::npos) return true;
    return false;
}

}  // namespace

// One player's saves on one connection in pipeline mode, each batch a transaction of its own
// (a sync point of its own). A batch is planned against the state the batch sent before it
// leaves if that one commits, and its write is guarded by that state's version and tag: when the
// batch before did not commit, or another process wrote in between, it changes nothing, and its
// saves go back to the head of the queue to run again from the stored state (locked, in two
// round trips), as if they had never been sent. The database runs a batch the moment the one
// before it is durable, without waiting for the server to read that answer. A save is answered
// only once its batch's outcome is known.
class PgStore::SaveLane {
public:
    SaveLane(PgStore& s, std::int64_t playerId, SaveQueue& q) : s_(s), playerId_(playerId), q_(q) {}
    void Run();

private:
    // Read opens a transaction and locks the stored state, and Write finishes that transaction.
    // Claim and Check are single statements guarded by version and tag: Claim writes, while Check
    // confirms a batch made of refusals only. Rollback closes a transaction that failed.
    enum class Step { Claim, Check, Read, Write, Rollback };
    // What was sent up to one sync point, and what has come back of it so far. A batch that starts
    // with Read uses the same object for its Write, so its saves and its epoch carry over.
    struct Flight {
        Step step = Step::Claim;
        std::vector<std::unique_ptr<PendingSave>> saves;
        int statements = 0;     // results due before the sync point
        bool inResult = false;  // a statement's result was read, its end not yet
        std::vector<std::unique_ptr<Result>> results;
        std::string error;  // the first statement's error
        std::optional<StoredSizes> after;
        std::vector<std::optional<int>> answers;
        std::uint64_t epoch = 0;
    };

    void Send(std::vector<std::unique_ptr<PendingSave>> batch);
    // These leave `f` empty once it is in flight.
    void SendPlanned(Flight& f, const StoredSizes& from);
    void SendWrite(Flight& f, const StoredSizes& from);
    void SendRollback();
    void Queue(const char* name, const std::vector<Param>& params);
    void Push(Flight& f);
    void Wait();
    void ReadResults();
    void Complete(Flight& f);
    void Succeed(Flight& f);
    void Fail(Flight& f, const std::string& error, bool rollback);
    void Requeue(Flight& f);
    void Answer(std::vector<std::unique_ptr<PendingSave>>& saves, std::exception_ptr error);
    void Lose(const std::string& why);
    // With nothing in flight a batch can begin from the stored state. With something in flight it
    // can be planned only if the state ahead is known, so nothing follows a Read until its result
    // is in and its Write has been sent.
    bool CanSend() const {
        return !lost_ && !poisoned_ && flights_.size() < kSaveBatchesInFlight && (flights_.empty() || ahead_);
    }

    PgStore& s_;
    std::int64_t playerId_;
    SaveQueue& q_;
    pg_conn* c_ = nullptr;
    // In the order sent, which is also the order in which results arrive; the front is the one
    // being read.
    std::deque<Flight> flights_;
    std::optional<StoredSizes> ahead_;  // as the batches in flight leave it if they all commit
    bool poisoned_ = false;             // a batch failed: the ones sent after it are void
    bool lost_ = false;                 // out of step with the database
    // libpq still holds unsent output, so Wait must watch for the socket to become writable.
    bool flushing_ = false;
    bool wantWake_ = false;  // a save arriving wakes the runner (SaveQueue::wantsMore)
    bool synced_ = false;    // a sync point was just read
    bool sent_ = false;      // a batch went out in this turn
    std::vector<std::unique_ptr<PendingSave>> redo_;      // void batches' saves, in order
    std::vector<std::unique_ptr<PendingSave>> answered_;  // answered once the lock is let go
};

void PgStore::SaveLane::Run() {
    std::optional<Lease> lease;
    try {
        lease.emplace(s_, false);
        c_ = lease->get();
        s_.PrepareSaves(c_);
        // Non-blocking, so that a large batch cannot leave this side stuck in sending while the
        // server is stuck in sending its results. The two calls report success differently, one
        // with 1 and the other with 0.
        if (PQenterPipelineMode(c_) != 1 || PQsetnonblocking(c_, 1) != 0)
            throw std::runtime_error(std::string("postgresql: cannot enter pipeline mode: ") +
                                     PQerrorMessage(c_));
    } catch (...) {
        // Unless a connection is to be had, the saves taken fail rather than wait.
        std::vector<std::unique_ptr<PendingSave>> batch;
        {
            // The saves are taken and the queue erased under one lock: a save arriving afterwards
            // gets a new queue and makes the player ready again, so none is left behind.
            std::lock_guard lock(s_.savesMutex_);
            batch.swap(q_.waiting);
            q_.wake = -1;
            q_.wantsMore = false;
            q_.known.reset();
            s_.saveQueues_.erase(playerId_);
        }
        Answer(batch, std::current_exception());
        if (c_ && PQpipelineStatus(c_) != PQ_PIPELINE_OFF) PQreset(c_);
        return;
    }
    {
        std::lock_guard lock(s_.savesMutex_);
        // The state left by the player's previous turn, if there is one, saves the locked read. It
        // may be out of date when another process wrote meanwhile; the guarded write then finds no
        // row and the batch starts again from the stored state.
        ahead_.swap(q_.known);
    }
    for (;;) {
        bool done = false;
        {
            std::unique_lock lock(s_.savesMutex_);
            // Others waiting for a runner or a connection: after a batch of this turn's, finish
            // what is in flight, then take turns.
            bool others = sent_ && (s_.readyPlayers_.size() > (std::size_t)s_.idleSaveRunners_ ||
                                    s_.connectionWaiters_ > 0);
            // At least one batch goes out per turn, because `sent_` is still false at the start.
            // The lock is let go around Send, so saves arriving during it make up the next batch.
            while (!others && CanSend() && !(redo_.empty() && q_.waiting.empty())) {
                std::vector<std::unique_ptr<PendingSave>> batch;
                // Void batches' saves are older than those waiting, so they go first.
                batch.swap(redo_);
                std::move(q_.waiting.begin(), q_.waiting.end(), std::back_inserter(batch));
                q_.waiting.clear();
                lock.unlock();
                Send(std::move(batch));
                sent_ = true;
                lock.lock();
            }
            // Set under the lock that also guards the queue: a save either was seen by the loop
            // above or finds the flag and wakes the lane.
            q_.wantsMore = wantWake_ = !others && CanSend();
            if (flights_.empty()) {
                // With nothing in flight the turn ends. The saves to redo are put back in front of
                // the newer ones, so the next runner finds them in arrival order.
                std::move(q_.waiting.begin(), q_.waiting.end(), std::back_inserter(redo_));
                q_.waiting.clear();
                q_.waiting.swap(redo_);
                q_.wake = -1;
                q_.wantsMore = false;
                if (q_.waiting.empty()) {
                    s_.saveQueues_.erase(playerId_);
                } else {
                    // `running` stays true, so new saves only join the queue and do not list the
                    // player twice. Once the lock is released another runner may own this queue,
                    // so the lane must not touch `q_` again.
                    q_.known = lost_ ? std::nullopt : std::move(ahead_);
                    s_.readyPlayers_.push_back(playerId_);
                    s_.savesCv_.notify_one();
                }
                done = true;
            }
        }
        // The callbacks run with no lock held, so one of them may queue another save.
        Answer(answered_, nullptr);
        if (done) break;
        Wait();
        ReadResults();
    }
    // Back to the pool as the other statements expect a connection to be.
    if (lost_ || PQexitPipelineMode(c_) != 1 || PQsetnonblocking(c_, 0) != 0) {
        // A lost lane may have results still to come, and only a new session is certain to be in
        // step. PrepareSaves sees the new backend id and prepares the statements there again.
        PQreset(c_);
        if (PQpipelineStatus(c_) != PQ_PIPELINE_OFF) PQexitPipelineMode(c_);
        PQsetnonblocking(c_, 0);
    }
}

// With an `error` all the saves get it in place of their own outcome; without one each is told the
// result or error it already carries.
void PgStore::SaveLane::Answer(std::vector<std::unique_ptr<PendingSave>>& saves, std::exception_ptr error) {
    for (auto& p : saves) {
        if (error) p->error = error, p->result.reset();
        p->done(p->result, p->error);
    }
    saves.clear();
}

void PgStore::SaveLane::Send(std::vector<std::unique_ptr<PendingSave>> batch) {
    Flight f;
    for (auto& p : batch) {
        // libpq sends text as C strings: a NUL would silently cut the value.
        if (HoldsNul(p->entries)) {
            p->error = std::make_exception_ptr(
                std::invalid_argument("postgresql: a text value holds a NUL character"));
            answered_.push_back(std::move(p));
        } else {
            f.saves.push_back(std::move(p));
        }
    }
    if (f.saves.empty()) return;
    {
        std::lock_guard lock(s_.versionsMutex_);
        f.epoch = s_.listenEpoch_;  // taken before the write: an announcement after it is not missed
    }
    try {
        if (ahead_) return SendPlanned(f, *ahead_);
        // The stored state, locked for this batch.
        f.step = Step::Read;
        // BEGIN, the row, the lock and the sizes. The first insert makes sure there is a row to
        // lock, even for a player who never saved. There is no COMMIT: the transaction and its
        // lock stay open past the sync point until SendWrite or a rollback ends them.
        f.statements = 4;
        Queue("BEGIN", {});
        Queue("vesko_save_row", {playerId_, NowMs()});
        Queue("vesko_save_lock", {playerId_});
        Queue("vesko_save_sizes",
              {playerId_, (std::int64_t)kLegacyEntryFactor, (std::int64_t)kLegacyEntryExtra});
        Push(f);
    } catch (const std::exception& e) {
        // If the flight was already pushed, `f` is empty and Lose fails its saves; if not, they
        // are still here. Either way each save is answered once.
        Answer(f.saves, std::current_exception());
        Lose(e.what());
    }
}

// Queues a statement, one prepared on the connection unless it is BEGIN, COMMIT or ROLLBACK.
void PgStore::SaveLane::Queue(const char* name, const std::vector<Param>& params) {
    // A local is enough, as libpq copies the parameters into its output buffer. BEGIN and its like
    // go through PQsendQueryParams because pipeline mode works with the extended protocol.
    const PackedParams packed(params);
    std::string_view n = name;
    int sent = n == "BEGIN" || n == "COMMIT" || n == "ROLLBACK"
                   ? PQsendQueryParams(c_, name, 0, nullptr, nullptr, nullptr, nullptr, 0)
                   : PQsendQueryPrepared(c_, name, (int)params.size(), packed.values.data(),
                                         packed.lengths.data(), packed.formats.data(), 0);
    if (sent != 1) throw std::runtime_error(std::string("postgresql: ") + PQerrorMessage(c_));
}

// Ends the flight's statements with a sync point and sends them.
void PgStore::SaveLane::Push(Flight& f) {
    // For a statement sent without BEGIN the sync point is also its commit. It bounds errors too:
    // after a failure the server skips statements up to here and then carries on with the next
    // flight.
    if (PQpipelineSync(c_) != 1) throw std::runtime_error(std::string("postgresql: ") + PQerrorMessage(c_));
    // Listed before the flush, so that if sending fails Lose finds these saves among the flights
    // and fails them.
    flights_.push_back(std::move(f));
    f = Flight{};
    int r = PQflush(c_);
    if (r < 0) throw std::runtime_error(std::string("postgresql: ") + PQerrorMessage(c_));
    flushing_ = r == 1;
}

void PgStore::SaveLane::SendPlanned(Flight& f, const StoredSizes& from) {
    auto plan = PlanSaves(f.saves, from.version, from.sizes);
    f.answers = std::move(plan.answers);
    // A refusal depends on the stored sizes as well, so it is not answered from memory alone: the
    // guard has to confirm that the state it was judged by is still the stored one.
    if (!plan.accepted) {
        f.step = Step::Check;
        f.after = from;
        f.statements = 1;
        Queue("vesko_save_unchanged", {playerId_, from.version, from.tag});
    } else {
        std::vector<const std::string*> keys, values;
        std::vector<std::int64_t> bytes;
        for (const auto& [k, w] : plan.written) {
            keys.push_back(&k);
            values.push_back(w.first);
            bytes.push_back((std::int64_t)w.second);
        }
        f.step = Step::Claim;
        // The tag tells apart two states with the same version. Say this batch plans version 7
        // with tag A, but another process writes its own version 7 with tag B: the next batch,
        // guarded by 7 and A, finds no row and changes nothing.
        f.after = StoredSizes{plan.version, FreshTag(from.tag), std::move(plan.sizes)};
        f.statements = 1;
        Queue("vesko_save_if_unchanged",
              {playerId_, from.version, plan.version, NowMs(), TextArray(keys), TextArray(values),
               NumberArray(bytes), std::to_string(playerId_) + " " + std::to_string(plan.version), from.tag,
               f.after->tag});
    }
    // The next batch can be planned from this at once, without waiting for this one's outcome.
    ahead_ = f.after;
    Push(f);
}

// The locked stored state is in: the changes and the commit.
void PgStore::SaveLane::SendWrite(Flight& f, const StoredSizes& from) {
    auto plan = PlanSaves(f.saves, from.version, from.sizes);
    f.answers = std::move(plan.answers);
    f.step = Step::Write;
    // The flight is used a second time, so the results of its Read have to go: ReadResults counts
    // them against `statements`.
    f.results.clear();
    f.error.clear();
    // One for the COMMIT. Three keys written give 1 + 3 + 2 = 6 statements; a batch of refusals
    // only has just the COMMIT, which releases the lock.
    f.statements = 1;
    f.after = plan.accepted ? StoredSizes{plan.version, FreshTag(from.tag), std::move(plan.sizes)} : from;
    for (const auto& [k, w] : plan.written) {
        Queue("vesko_save_entry", {playerId_, k, *w.first, (std::int64_t)w.second});
        ++f.statements;
    }
    if (plan.accepted) {
        Queue("vesko_save_version", {playerId_, plan.version, NowMs(), f.after->tag});
        // A notification sent inside a transaction is delivered at its commit, so listeners hear
        // nothing of a write that was rolled back.
        Queue("vesko_save_notify", {std::to_string(playerId_) + " " + std::to_string(plan.version)});
        f.statements += 2;
    }
    Queue("COMMIT", {});
    ahead_ = f.after;
    Push(f);
}

// A flight without saves. It goes behind batches already sent; those meet the failed transaction,
// come back with errors and are queued again.
void PgStore::SaveLane::SendRollback() {
    Flight f;
    f.step = Step::Rollback;
    f.statements = 1;
    Queue("ROLLBACK", {});
    Push(f);
}

void PgStore::SaveLane::Wait() {
    // Sending may have read answers into libpq's buffer already: the socket would not tell.
    if (lost_ || flights_.empty() || !PQisBusy(c_)) return;
    int wake = q_.wake;  // set by the runner before the lane started
    pollfd p[2] = {{PQsocket(c_), (short)(POLLIN | (flushing_ ? POLLOUT : 0)), 0}, {wake, POLLIN, 0}};
    bool wakeable = wantWake_ && wake >= 0;
    // The one-second limit lets the lane look at its queue even if no event comes, for instance
    // when the runner got no eventfd.
    if (::poll(p, wakeable ? 2 : 1, 1000) < 0 && errno != EINTR) return Lose("poll failed");
    if (wakeable && (p[1].revents & POLLIN)) {
        // Reading sets the eventfd's counter back to zero; otherwise poll would return at once on
        // each later wait. A signal left from the runner's previous player costs just one extra
        // look.
        std::uint64_t n;
        if (::read(wake, &n, sizeof n) < 0) {
        }  // raced with another read: nothing is lost, the queue is looked at anyway
    }
    if (p[0].revents & (POLLIN | POLLERR | POLLHUP)) {
        if (PQconsumeInput(c_) != 1) return Lose(PQerrorMessage(c_));
    }
    // After the input, because a server waiting for its results to be taken may not read more
    // statements until then.
    if (flushing_) {
        int r = PQflush(c_);
        if (r < 0) return Lose(PQerrorMessage(c_));
        flushing_ = r == 1;
    }
}

void PgStore::SaveLane::ReadResults() {
    // PQisBusy being false means PQgetResult will not block. Per statement libpq gives a result
    // and then a null, and after the last statement the sync point's own result; `inResult`, the
    // count of results and `synced_` record where in that sequence the lane is.
    while (!lost_ && !flights_.empty() && !PQisBusy(c_)) {
        Flight& f = flights_.front();
        PGresult* r = PQgetResult(c_);
        if (f.inResult) {  // the end of the statement's results
            if (r)
                PQclear(r);
            else
                f.inResult = false;
            continue;
        }
        if (!r && synced_) {  // some versions of libpq end a sync point's result so too
            synced_ = false;
            continue;
        }
        if (!r) return Lose("a result was due");
        synced_ = false;
        auto status = PQresultStatus(r);
        if ((int)f.results.size() < f.statements) {
            if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && f.error.empty()) {
                // Only the first error is kept: it is the cause, and the statements after it
                // report merely that they were not run.
                f.error = status == PGRES_PIPELINE_ABORTED ? "statement not run" : PQresultErrorMessage(r);
                if (!f.error.empty() && f.error.back() == '\n') f.error.pop_back();
            }
            f.results.push_back(std::make_unique<Result>(r));
            f.inResult = true;
            continue;
        }
        PQclear(r);
        // All statements have their results by now, so nothing but the sync point may come. With
        // anything else, later results could be credited to the wrong saves.
        if (status != PGRES_PIPELINE_SYNC) return Lose("out of step with the database");
        synced_ = true;
        // Taken off the list before Complete, which may send a further flight and tests whether
        // any are left.
        Flight done = std::move(f);
        flights_.pop_front();
        try {
            Complete(done);
        } catch (const std::exception& e) {
            Answer(done.saves, std::current_exception());
            Lose(e.what());
        }
    }
}

void PgStore::SaveLane::Complete(Flight& f) {
    auto status = [&](std::size_t i) {
        return i < f.results.size() ? f.results[i]->Status() : PGRES_FATAL_ERROR;
    };
    switch (f.step) {
        case Step::Rollback:
            break;
        case Step::Read:
            if (!f.error.empty()) {
                // If BEGIN succeeded, the transaction is open whatever failed after it, and the
                // connection is of no use to later batches until a rollback.
                Fail(f, f.error, status(0) == PGRES_COMMAND_OK);
                break;
            }
            {
                StoredSizes from;
                // Results come in the order the statements were queued: 2 is the locked row with
                // version and tag, 3 the list of sizes.
                from.version = (int)f.results[2]->Int(0, 0);
                from.tag = f.results[2]->Int(0, 1);
                for (int i = 0; i < f.results[3]->Rows(); ++i)
                    from.sizes[f.results[3]->Text(i, 0)] = (std::size_t)f.results[3]->Int(i, 1);
                SendWrite(f, from);
            }
            break;
        case Step::Write:
            // Unless its COMMIT ran, the transaction is open (and failed) until a ROLLBACK.
            if (!f.error.empty())
                Fail(f, f.error, status(f.results.size() - 1) == PGRES_PIPELINE_ABORTED);
            else
                Succeed(f);
            break;
        case Step::Claim:
        case Step::Check:
            // Both statements return one row if version and tag still matched, and none if not; no
            // row is no error, so the saves simply run again. They opened no transaction of their
            // own, so there is none to roll back.
            if (!f.error.empty())
                Fail(f, f.error, false);
            else if (f.results[0]->Rows() == 1)
                Succeed(f);
            else
                Requeue(f);
            break;
    }
    if (flights_.empty()) poisoned_ = false;  // the next batch starts from the stored state
}

void PgStore::SaveLane::Succeed(Flight& f) {
    // Counts as a read of the database, since the guard or the lock has just confirmed this
    // version; ArchiveVersion can then answer it from memory.
    s_.SawVersion(playerId_, f.after->version, true, f.epoch);
    for (std::size_t i = 0; i < f.saves.size(); ++i) f.saves[i]->result = f.answers[i];
    std::move(f.saves.begin(), f.saves.end(), std::back_inserter(answered_));
}

void PgStore::SaveLane::Fail(Flight& f, const std::string& error, bool rollback) {
    // Only the first batch to fail reports its error to its saves. Those sent after it were
    // planned on a state that never came to be, so they run again.
    if (poisoned_) {
        // It ran after a batch that failed: its own outcome says nothing.
        Requeue(f);
    } else {
        auto e = std::make_exception_ptr(std::runtime_error("postgresql: " + error));
        for (auto& p : f.saves) p->error = e;
        std::move(f.saves.begin(), f.saves.end(), std::back_inserter(answered_));
    }
    poisoned_ = true;
    ahead_.reset();
    if (rollback) SendRollback();
}

void PgStore::SaveLane::Requeue(Flight& f) {
    // Flights complete in the order sent, so appending here keeps the saves in arrival order.
    std::move(f.saves.begin(), f.saves.end(), std::back_inserter(redo_));
    poisoned_ = true;
    ahead_.reset();
}

// Whatever was in flight may or may not have committed: those saves fail, the others wait for
// the next runner.
void PgStore::SaveLane::Lose(const std::string& why) {
    // The saves in flight are not repeated, because one that did commit would then be written
    // twice. Those in `redo_` are known not to have been written and are kept.
    auto e = std::make_exception_ptr(std::runtime_error("postgresql: save pipeline: " + why));
    for (auto& f : flights_)
        for (auto& p : f.saves) {
            p->error = e;
            answered_.push_back(std::move(p));
        }
    flights_.clear();
    ahead_.reset();
    lost_ = true;
}

// A save runner: takes a player whose saves wait and runs them while more arrive; with other
// players waiting for a runner too, they take turns.
void PgStore::RunSaveQueues() {
    // One eventfd per runner, lent to whichever player's queue it serves.
    int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    std::unique_lock lock(savesMutex_);
    for (;;) {
        // Lanes compare this count with the ready players: with 3 ready and 2 runners idle, one
        // player has nobody to serve it, so a busy lane gives up its turn. Having 2 ready and 2
        // idle is no reason to stop.
        ++idleSaveRunners_;
        savesCv_.wait(lock, [&] { return !readyPlayers_.empty() || stopping_; });
        --idleSaveRunners_;
        // Stopping does not end the loop while players are ready, so saves queued before the
        // shutdown are still written and answered.
        if (readyPlayers_.empty()) break;
        std::int64_t playerId = readyPlayers_.front();
        readyPlayers_.pop_front();
        SaveQueue& q = saveQueues_[playerId];  // nodes stay put while others are added
        q.wake = wake;
        lock.unlock();
        SaveLane(*this, playerId, q).Run();
        lock.lock();
    }
    lock.unlock();
    if (wake >= 0) ::close(wake);
}

ArchiveSnapshot PgStore::LoadArchive(std::int64_t playerId) {
    Lease l(*this);
    Tx tx(l.get());  // one snapshot of version and entries
    ArchiveSnapshot a;
    auto v = Run(l.get(), "SELECT version FROM archives WHERE player_id=$1", {playerId});
    if (v->Rows()) a.version = (int)v->Int(0, 0);
    auto r = Run(l.get(), "SELECT k, v FROM archive_entries WHERE player_id=$1", {playerId});
    for (int i = 0; i < r->Rows(); ++i) a.entries[r->Text(i, 0)] = r->Text(i, 1);
    tx.Commit();
    // Passed as announced although it was read here: no epoch was noted before the read, so it may
    // raise a known version but not renew its trust.
    SawVersion(playerId, a.version, false, 0);
    return a;
}

std::vector<ScoreRow> PgStore::SaveScores(std::int64_t playerId, const std::vector<ScoreUpdate>& scores) {
    Lease l(*this);
    Tx tx(l.get());
    std::vector<ScoreRow> rows;
    // The best value stays. With 50 stored, a sent 40 leaves the value and its time alone but
    // still updates the name or avatar if given; a missing field keeps the stored one. The time
    // moves only with a better value, so among equals whoever got there first ranks higher.
    for (const auto& s : scores)
        Run(l.get(),
            "INSERT INTO scores (score_key, player_id, value, user_name, avatar, extend_field, province, "
            "city, "
            "updated_ms) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9) "
            "ON CONFLICT (score_key, player_id) DO UPDATE SET "
            "value=GREATEST(scores.value, excluded.value), "
            "updated_ms=CASE WHEN excluded.value > scores.value THEN excluded.updated_ms ELSE "
            "scores.updated_ms END, "
            "user_name=COALESCE(excluded.user_name, scores.user_name), "
            "avatar=COALESCE(excluded.avatar, scores.avatar), "
            "extend_field=COALESCE(excluded.extend_field, scores.extend_field), "
            "province=COALESCE(excluded.province, scores.province), "
            "city=COALESCE(excluded.city, scores.city)",
            {s.key, playerId, s.value, s.userName, s.avatar, s.extendField, s.province, s.city, NowMs()});
    // A second pass, once all the values are in: a key sent twice gives two rows, both with the
    // final value. The notifications go out at the commit, so the listener's own read finds the
    // new row.
    for (const auto& s : scores) {
        Run(l.get(), "SELECT pg_notify('vesko_scores', $1)", {std::to_string(playerId) + " " + s.key});
        auto r =
            Run(l.get(),
                "SELECT s.player_id, p.openid, s.value, s.user_name, s.avatar, s.extend_field, s.province, "
                "s.city, s.updated_ms FROM scores s JOIN players p ON p.id = s.player_id "
                "WHERE s.score_key=$1 AND s.player_id=$2",
                {s.key, playerId});
        if (r->Rows()) {
            rows.push_back(ReadRow(*r, 0));
            rows.back().updatedMs = r->Int(0, 8);
        }
    }
    tx.Commit();
    return rows;
}

// Equal values are ordered by the earlier time and then the lower player id. PlayerScore counts by
// the same rule, so change both together or a player's rank will not match the list.
std::vector<ScoreRow> PgStore::TopScores(const std::string& umid, const std::string& key, int limit) {
    Lease l(*this);
    auto r = Run(
        l.get(),
        "SELECT s.player_id, p.openid, s.value, s.user_name, s.avatar, s.extend_field, s.province, s.city, "
        "s.updated_ms FROM scores s JOIN players p ON p.id = s.player_id WHERE s.score_key=$1 AND p.umid=$2 "
        "ORDER BY s.value DESC, s.updated_ms, s.player_id LIMIT $3",
        {key, umid, limit});
    std::vector<ScoreRow> rows;
    for (int i = 0; i < r->Rows(); ++i) {
        rows.push_back(ReadRow(*r, i));
        rows.back().updatedMs = r->Int(i, 8);
    }
    return rows;
}

// The rank is the number of players ahead plus one. With 90, 80 at time 10 and 80 at time 20, the
// last has two ahead and ranks third. `updatedMs` is not filled in, as column 8 holds the count
// here.
std::optional<std::pair<ScoreRow, int>> PgStore::PlayerScore(std::int64_t playerId, const std::string& umid,
                                                             const std::string& key) {
    Lease l(*this);
    auto r = Run(
        l.get(),
        "SELECT s.player_id, p.openid, s.value, s.user_name, s.avatar, s.extend_field, s.province, s.city, "
        "(SELECT COUNT(*) FROM scores o JOIN players op ON op.id = o.player_id WHERE o.score_key=$1 "
        " AND op.umid=$3 AND (o.value > s.value OR (o.value = s.value AND (o.updated_ms < s.updated_ms "
        " OR (o.updated_ms = s.updated_ms AND o.player_id < s.player_id))))) "
        "FROM scores s JOIN players p ON p.id = s.player_id WHERE s.score_key=$1 AND s.player_id=$2",
        {key, playerId, umid});
    if (r->Rows() == 0) return std::nullopt;
    return std::make_pair(ReadRow(*r, 0), (int)r->Int(0, 8) + 1);
}

// Scores with no province or an empty one are left out. The sum is rounded to a whole number, and
// provinces with equal totals are ordered by name.
std::vector<ProvinceTotal> PgStore::ProvinceTotals(const std::string& umid, const std::string& key) {
    Lease l(*this);
    auto r = Run(l.get(),
                 "SELECT s.province, CAST(SUM(s.value) AS BIGINT), COUNT(*) FROM scores s JOIN players p "
                 "ON p.id = s.player_id WHERE s.score_key=$1 AND p.umid=$2 AND s.province IS NOT NULL "
                 "AND s.province <> '' GROUP BY s.province ORDER BY 2 DESC, 1",
                 {key, umid});
    std::vector<ProvinceTotal> out;
    for (int i = 0; i < r->Rows(); ++i) out.push_back({r->Text(i, 0), r->Int(i, 1), (int)r->Int(i, 2)});
    return out;
}

// Waits until the event's batch has been committed and returns its id, or rethrows what made the
// batch fail.
std::int64_t PgStore::AppendEvent(const EventRecord& e) {
    std::promise<std::pair<std::int64_t, std::exception_ptr>> outcome;
    auto appended = outcome.get_future();
    AppendEventLater(e, [&outcome](std::int64_t id, std::exception_ptr error) {
        outcome.set_value({id, error});
    });
    auto [id, error] = appended.get();
    if (error) std::rethrow_exception(error);
    return id;
}

// Takes a copy of the event and returns; `done` runs later on an event runner's thread.
void PgStore::AppendEventLater(const EventRecord& e, EventDone done) {
    auto pending = std::make_unique<PendingEvent>();
    pending->e = e;
    pending->done = std::move(done);
    std::lock_guard lock(eventsMutex_);
    eventsWaiting_.push_back(std::move(pending));
    eventsCv_.notify_one();
}

// An event runner: inserts what waits as one batch, again and again.
void PgStore::RunEventBatches() {
    std::unique_lock lock(eventsMutex_);
    for (;;) {
        eventsCv_.wait(lock, [&] { return !eventsWaiting_.empty() || stopping_; });
        // The wait also ends on stopping, yet the runner leaves only with nothing waiting, so
        // queued events are still stored.
        if (eventsWaiting_.empty()) return;
        // Within the statement's limit of parameters.
        constexpr std::size_t kMostPerBatch = 2000;
        std::vector<std::unique_ptr<PendingEvent>> batch;
        // An event takes six parameters, so 2000 of them use 12000 of the 65535 that one statement
        // can carry. The oldest go first and the rest wait for the next batch.
        if (eventsWaiting_.size() <= kMostPerBatch) {
            batch.swap(eventsWaiting_);
        } else {
            std::move(eventsWaiting_.begin(), eventsWaiting_.begin() + kMostPerBatch,
                      std::back_inserter(batch));
            eventsWaiting_.erase(eventsWaiting_.begin(), eventsWaiting_.begin() + kMostPerBatch);
        }
        // Other runners can take and insert further batches while this one is at the database.
        lock.unlock();
        std::exception_ptr error;
        try {
            InsertEvents(batch);
        } catch (...) {
            error = std::current_exception();
        }
        // The batch is stored whole or not at all, so one failure is every event's failure. The
        // ids are already set by then, hence the 0 in place of an id that was never stored.
        for (auto& p : batch) p->done(error ? 0 : p->id, error);
        batch.clear();
        lock.lock();
    }
}

// The events in one statement and one commit: the events arriving meanwhile gather for the next.
void PgStore::InsertEvents(const std::vector<std::unique_ptr<PendingEvent>>& batch) {
    Lease l(*this);
    // The ids are drawn first, so each event's id is known without relying on the order in which
    // an INSERT returns rows. A batch that fails leaves a gap in the ids.
    auto ids =
        Run(l.get(), "SELECT nextval(pg_get_serial_sequence('events', 'id')) FROM generate_series(1, $1)",
            {(std::int64_t)batch.size()});
    std::string sql = "INSERT INTO events (id, family, received_ms, remote, headers, body) VALUES ";
    std::vector<Param> params;
    std::int64_t now = NowMs();
    for (std::size_t i = 0; i < batch.size(); ++i) {
        const EventRecord& e = batch[i]->e;
        batch[i]->id = ids->Int((int)i, 0);
        // The placeholders go on from the parameters already there: the first event uses $1 to $6,
        // and the second, with n = 6, $7 to $12. The order of the values must follow the column
        // list above.
        std::size_t n = params.size();
        sql += (i ? ",(" : "(");
        for (int k = 1; k <= 6; ++k) sql += "$" + std::to_string(n + k) + (k < 6 ? "," : ")");
        params.emplace_back(batch[i]->id);
        params.emplace_back(e.family);
        params.emplace_back(e.receivedMs ? e.receivedMs : now);
        params.emplace_back(e.remote);
        params.emplace_back(e.headersJson);
        params.push_back(Param::Bytes(e.body));
    }
    Run(l.get(), sql.c_str(), params);
}

// Stores the event unless the key was seen within `keepMs`; nullopt means it is a repeat. Key and
// event share a transaction, so a failure stores neither and a retry is not mistaken for a repeat.
std::optional<std::int64_t> PgStore::AppendEventOnce(const EventRecord& e, const std::string& onceKey,
                                                     std::int64_t keepMs) {
    Lease l(*this);
    std::int64_t now = NowMs();
    Tx tx(l.get());
    // Done before the insert, so a key older than `keepMs` no longer blocks a new event.
    Run(l.get(), "DELETE FROM once_keys WHERE received_ms < $1", {now - keepMs});
    // A repeat arriving while the first copy commits waits here for that commit.
    auto fresh = Run(l.get(),
                     "INSERT INTO once_keys (once_key, received_ms) VALUES ($1, $2) ON CONFLICT DO NOTHING "
                     "RETURNING 1",
                     {onceKey, now});
    if (fresh->Rows() == 0) {
        // Commits even for a repeat, to keep the removal of the old keys.
        tx.Commit();
        return std::nullopt;
    }
    auto r =
        Run(l.get(),
            "INSERT INTO events (family, received_ms, remote, headers, body) VALUES ($1, $2, $3, $4, $5) "
            "RETURNING id",
            {e.family, e.receivedMs ? e.receivedMs : now, e.remote, e.headersJson, Param::Bytes(e.body)});
    std::int64_t id = r->Int(0, 0);
    tx.Commit();
    return id;
}

// The oldest events of the family first, at most `limit` of them.
std::vector<EventRecord> PgStore::Events(const std::string& family, int limit) {
    Lease l(*this);
    auto r =
        Run(l.get(),
            "SELECT id, family, received_ms, remote, headers, body FROM events WHERE family=$1 ORDER BY id "
            "LIMIT $2",
            {family, limit});
    std::vector<EventRecord> out;
    for (int i = 0; i < r->Rows(); ++i)
        out.push_back(
            {r->Int(i, 0), r->Text(i, 1), r->Int(i, 2), r->Text(i, 3), r->Text(i, 4), r->Bytes(i, 5)});
    return out;
}

// Adds a row each time; earlier verifications of the player stay.
void PgStore::SaveVerification(const Verification& v) {
    Lease l(*this);
    Run(l.get(),
        "INSERT INTO verifications (player_id, id_hash, adult, pi, verified_ms) VALUES ($1, $2, $3, $4, $5)",
        {v.playerId, v.idHash, v.adult ? "true" : "false", v.pi, NowMs()});
}

std::vector<Verification> PgStore::Verifications(std::int64_t playerId) {
    Lease l(*this);
    auto r = Run(
        l.get(),
        "SELECT player_id, id_hash, adult, pi, verified_ms FROM verifications WHERE player_id=$1 ORDER BY id",
        {playerId});
    std::vector<Verification> out;
    // PostgreSQL writes a boolean as "t" or "f" in text form, though it accepts the "true" and
    // "false" sent by SaveVerification.
    for (int i = 0; i < r->Rows(); ++i)
        out.push_back({r->Int(i, 0), r->Text(i, 1), r->Text(i, 2) == "t", r->Text(i, 3), r->Int(i, 4)});
    return out;
}

std::int64_t PgStore::Subscribe(const Subscription& s) {
    Lease l(*this);
    auto r = Run(l.get(),
                 "INSERT INTO subscriptions (player_id, template_id, data, expire, message_type, created_ms) "
                 "VALUES ($1, $2, $3, $4, $5, $6) RETURNING id",
                 {s.playerId, s.templateId, s.dataJson, s.expire, s.messageType, NowMs()});
    return r->Int(0, 0);
}

// Touches only subscriptions still active, so an earlier cancellation keeps its time. It returns
// how many were cancelled now; a repeated call gives 0.
int PgStore::CancelSubscriptions(std::int64_t playerId, const std::string& templateId) {
    Lease l(*this);
    auto r = Run(l.get(),
                 "UPDATE subscriptions SET cancelled_ms=$3 WHERE player_id=$1 AND template_id=$2 AND "
                 "cancelled_ms IS NULL",
                 {playerId, templateId, NowMs()});
    return r->Affected();
}

// Cancelled subscriptions are listed too, told apart by `cancelledMs`.
std::vector<Subscription> PgStore::Subscriptions(std::int64_t playerId) {
    Lease l(*this);
    auto r = Run(l.get(),
                 "SELECT id, player_id, template_id, data, message_type, expire, created_ms, cancelled_ms "
                 "FROM subscriptions WHERE player_id=$1 ORDER BY id",
                 {playerId});
    std::vector<Subscription> out;
    for (int i = 0; i < r->Rows(); ++i) {
        Subscription s{r->Int(i, 0),  r->Int(i, 1),      r->Text(i, 2), r->Text(i, 3),
                       r->Text(i, 4), (int)r->Int(i, 5), r->Int(i, 6),  std::nullopt};
        // Tested first because the column is NULL for an active subscription and Int would throw
        // on it.
        if (!r->Null(i, 7)) s.cancelledMs = r->Int(i, 7);
        out.push_back(s);
    }
    return out;
}

}  // namespace vesko::server
