#include "server/PgStore.h"

#include <libpq-fe.h>

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <future>
#include <iterator>
#include <new>
#include <regex>
#include <stdexcept>
#include <string_view>

namespace vesko::server {

namespace {

struct Param {
    std::optional<std::string> value;
    bool binary = false;
    Param(std::string v) : value(std::move(v)) {}
    Param(const char* v) : value(std::string(v)) {}
    Param(std::optional<std::string> v) : value(std::move(v)) {}
    Param(std::int64_t v) : value(std::to_string(v)) {}
    Param(int v) : value(std::to_string(v)) {}
    Param(double v) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.17g", v);
        value = buf;
    }
    static Param Bytes(std::string v) {
        Param p(std::move(v));
        p.binary = true;
        return p;
    }
};

class Result {
public:
    explicit Result(PGresult* r) : r_(r) {}
    ~Result() { PQclear(r_); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    int Rows() const { return PQntuples(r_); }
    bool Null(int row, int c) const { return PQgetisnull(r_, row, c); }
    std::string Text(int row, int c) const {
        return std::string(PQgetvalue(r_, row, c), PQgetlength(r_, row, c));
    }
    std::int64_t Int(int row, int c) const { return std::stoll(PQgetvalue(r_, row, c)); }
    double Real(int row, int c) const { return std::stod(PQgetvalue(r_, row, c)); }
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

std::unique_ptr<Result> Run(pg_conn* c, const char* sql, const std::vector<Param>& params = {}) {
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    for (const auto& p : params) {
        // libpq sends text parameters as C strings: a NUL would silently cut the value.
        if (!p.binary && p.value && p.value->find('\0') != std::string::npos)
            throw std::invalid_argument("postgresql: a text value holds a NUL character");
        values.push_back(p.value ? p.value->data() : nullptr);
        lengths.push_back(p.value ? (int)p.value->size() : 0);
        formats.push_back(p.binary ? 1 : 0);
    }
    PGresult* r =
        PQexecParams(c, sql, (int)params.size(), nullptr, values.data(), lengths.data(), formats.data(), 0);
    auto status = PQresultStatus(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        std::string msg = PQresultErrorMessage(r);
        PQclear(r);
        if (!msg.empty() && msg.back() == '\n') msg.pop_back();
        throw std::runtime_error("postgresql: " + msg);
    }
    return std::make_unique<Result>(r);
}

// A statement prepared on this connection under `name`, in a transaction of its own.
std::unique_ptr<Result> RunPrepared(pg_conn* c, const char* name, const std::vector<Param>& params) {
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    for (const auto& p : params) {
        if (!p.binary && p.value && p.value->find('\0') != std::string::npos)
            throw std::invalid_argument("postgresql: a text value holds a NUL character");
        values.push_back(p.value ? p.value->data() : nullptr);
        lengths.push_back(p.value ? (int)p.value->size() : 0);
        formats.push_back(p.binary ? 1 : 0);
    }
    PGresult* r =
        PQexecPrepared(c, name, (int)params.size(), values.data(), lengths.data(), formats.data(), 0);
    auto status = PQresultStatus(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        std::string msg = PQresultErrorMessage(r);
        PQclear(r);
        if (!msg.empty() && msg.back() == '\n') msg.pop_back();
        throw std::runtime_error("postgresql: " + msg);
    }
    return std::make_unique<Result>(r);
}

// Statements sent together and answered in one round trip, in order; a statement after a
// failing one is not run. Finish() throws the first error.
class Pipeline {
public:
    explicit Pipeline(pg_conn* c) : c_(c) {
        if (PQenterPipelineMode(c_) != 1) throw std::runtime_error("postgresql: cannot enter pipeline mode");
    }
    ~Pipeline() {
        if (!finished_) Finish(std::nothrow);
    }
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;
    void Send(const char* sql, const std::vector<Param>& params = {}) {
        std::vector<const char*> values;
        std::vector<int> lengths, formats;
        for (const auto& p : params) {
            if (!p.binary && p.value && p.value->find('\0') != std::string::npos)
                throw std::invalid_argument("postgresql: a text value holds a NUL character");
            values.push_back(p.value ? p.value->data() : nullptr);
            lengths.push_back(p.value ? (int)p.value->size() : 0);
            formats.push_back(p.binary ? 1 : 0);
        }
        if (PQsendQueryParams(c_, sql, (int)params.size(), nullptr, values.data(), lengths.data(),
                              formats.data(), 0) != 1)
            throw std::runtime_error(std::string("postgresql: ") + PQerrorMessage(c_));
        ++sent_;
    }
    // A statement prepared on this connection under `name`.
    void SendPrepared(const char* name, const std::vector<Param>& params) {
        std::vector<const char*> values;
        std::vector<int> lengths, formats;
        for (const auto& p : params) {
            if (!p.binary && p.value && p.value->find('\0') != std::string::npos)
                throw std::invalid_argument("postgresql: a text value holds a NUL character");
            values.push_back(p.value ? p.value->data() : nullptr);
            lengths.push_back(p.value ? (int)p.value->size() : 0);
            formats.push_back(p.binary ? 1 : 0);
        }
        if (PQsendQueryPrepared(c_, name, (int)params.size(), values.data(), lengths.data(), formats.data(),
                                0) != 1)
            throw std::runtime_error(std::string("postgresql: ") + PQerrorMessage(c_));
        ++sent_;
    }
    std::vector<std::unique_ptr<Result>> Finish() {
        std::string error;
        auto results = Finish(std::nothrow, &error);
        if (!error.empty()) throw std::runtime_error("postgresql: " + error);
        return results;
    }

private:
    std::vector<std::unique_ptr<Result>> Finish(std::nothrow_t, std::string* error = nullptr) {
        finished_ = true;
        std::vector<std::unique_ptr<Result>> out;
        std::string first;
        bool lost = PQpipelineSync(c_) != 1;
        for (int i = 0; i < sent_ && !lost; ++i) {
            PGresult* r = PQgetResult(c_);
            if (!r) {
                lost = true;
                break;
            }
            auto status = PQresultStatus(r);
            if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && first.empty()) {
                first = status == PGRES_PIPELINE_ABORTED ? "statement not run" : PQresultErrorMessage(r);
                if (!first.empty() && first.back() == '\n') first.pop_back();
            }
            out.push_back(std::make_unique<Result>(r));
            while (PGresult* more = PQgetResult(c_)) PQclear(more);  // the statement's end
        }
        if (!lost) {
            PGresult* sync = PQgetResult(c_);
            lost = !sync || PQresultStatus(sync) != PGRES_PIPELINE_SYNC;
            PQclear(sync);
        }
        if (lost || PQexitPipelineMode(c_) != 1) {
            // Out of step with the server: start the connection afresh.
            if (first.empty()) first = std::string("pipeline: ") + PQerrorMessage(c_);
            PQreset(c_);
        }
        if (error) *error = first;
        return out;
    }

    pg_conn* c_;
    int sent_ = 0;
    bool finished_ = false;
};

// The archive save's statements, prepared once on each connection (and again after it is
// re-established): a save's batch then costs the database no parsing or planning.
const std::pair<const char*, const char*> kSaveStatements[] = {
    {"vesko_save_row",
     "INSERT INTO archives (player_id, version, updated_ms) VALUES ($1, 0, $2) ON CONFLICT (player_id) DO "
     "NOTHING"},
    {"vesko_save_lock", "SELECT version FROM archives WHERE player_id=$1 FOR UPDATE"},
    {"vesko_save_sizes",
     "SELECT k, COALESCE(answer_bytes, $2 * (octet_length(k) + octet_length(v)) + $3) FROM archive_entries "
     "WHERE player_id=$1"},
    {"vesko_save_entry",
     "INSERT INTO archive_entries (player_id, k, v, answer_bytes) VALUES ($1, $2, $3, $4) "
     "ON CONFLICT (player_id, k) DO UPDATE SET v=excluded.v, answer_bytes=excluded.answer_bytes"},
    {"vesko_save_version", "UPDATE archives SET version=$2, updated_ms=$3 WHERE player_id=$1"},
    {"vesko_save_notify", "SELECT pg_notify('vesko_archives', $1)"},
    // The whole write in one statement, taken only while the stored version is still $2 (so the
    // stored entries are still the ones the batch was checked against); no row when it is not.
    {"vesko_save_if_unchanged",
     "WITH claimed AS (UPDATE archives SET version=$3::integer, updated_ms=$4::bigint "
     "WHERE player_id=$1::bigint AND version=$2::integer RETURNING player_id), "
     "written AS (INSERT INTO archive_entries (player_id, k, v, answer_bytes) "
     "SELECT c.player_id, e.k, e.v, e.n FROM claimed c, unnest($5::text[], $6::text[], $7::bigint[]) AS e(k, "
     "v, n) "
     "ON CONFLICT (player_id, k) DO UPDATE SET v=excluded.v, answer_bytes=excluded.answer_bytes) "
     "SELECT pg_notify('vesko_archives', $8::text) FROM claimed"},
};

// An array parameter in PostgreSQL's text form: every element quoted, so no key or value can
// change the array's shape.
std::string TextArray(const std::vector<const std::string*>& items) {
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

template <class N>
std::string NumberArray(const std::vector<N>& items) {
    std::string out = "{";
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + std::to_string(items[i]);
    return out + "}";
}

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
    explicit Tx(pg_conn* c) : c_(c) { Run(c_, "BEGIN"); }
    ~Tx() {
        if (c_) PQclear(PQexec(c_, "ROLLBACK"));
    }
    void Commit() {
        Run(c_, "COMMIT");
        c_ = nullptr;
    }

private:
    pg_conn* c_;
};

}  // namespace

namespace {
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
    explicit Lease(PgStore& s) : s_(s), c_(s.Acquire()) {}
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
            all_.push_back(c);
            idle_.push_back(c);
        }
        pg_conn* c = all_.front();
        PQclear(PQexec(c, "SET client_min_messages TO WARNING"));
        // Processes starting together must not race on creating the tables.
        Run(c, "SELECT pg_advisory_lock(860086)");
        try {
            // Several statements in one text: only the simple query protocol takes them.
            PGresult* r = PQexec(c, kSchema);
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
    for (int i = 0; i < std::clamp(connections / 2, 1, 16); ++i)
        runners_.emplace_back([this] { RunSaveQueues(); });
}

PgStore::~PgStore() {
    {
        std::scoped_lock lock(eventsMutex_, savesMutex_);
        stopping_ = true;
    }
    eventsCv_.notify_all();
    savesCv_.notify_all();
    for (auto& t : runners_) t.join();
    if (listener_.joinable()) listener_.join();
    for (auto* c : all_) PQfinish(c);
}

void PgStore::WatchScores(ScoreWatch watch) {
    if (listener_.joinable()) return;
    watch_ = std::move(watch);
    listener_ = std::thread([this] { Listen(); });
}

// Every saved score is announced on the channel "vesko_scores" as "<player id> <key>"; this
// connection reads each announced row and hands it on.
void PgStore::Listen() {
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
            std::lock_guard lock(versionsMutex_);
            versions_.clear();
            listenEpoch_ = ok ? epochs_ += 1 : 0;
        }
        while (ok && !stopping_) {
            pollfd p{PQsocket(c), POLLIN, 0};
            if (::poll(&p, 1, 200) < 0 && errno != EINTR) break;
            if (!PQconsumeInput(c)) break;
            while (PGnotify* n = PQnotifies(c)) {
                std::string payload = n->extra;
                bool archive = std::string_view(n->relname) == "vesko_archives";
                PQfreemem(n);
                if (archive) {
                    long long id = 0;
                    int version = 0;
                    if (std::sscanf(payload.c_str(), "%lld %d", &id, &version) == 2)
                        SawVersion(id, version, false, 0);
                    continue;
                }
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
                    ok = PQstatus(c) == CONNECTION_OK;
                    if (!ok) break;
                }
            }
        }
        {
            std::lock_guard lock(versionsMutex_);
            versions_.clear();
            listenEpoch_ = 0;
        }
        PQfinish(c);
        for (int i = 0; i < 10 && !stopping_; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// On a connection leased by the caller.
void PgStore::PrepareSaves(pg_conn* c) {
    int backend = PQbackendPID(c);
    {
        std::lock_guard lock(mutex_);
        auto it = preparedOn_.find(c);
        if (it != preparedOn_.end() && it->second == backend) return;
    }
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

pg_conn* PgStore::Acquire() {
    std::unique_lock lock(mutex_);
    available_.wait(lock, [&] { return !idle_.empty(); });
    pg_conn* c = idle_.back();
    idle_.pop_back();
    lock.unlock();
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
    it->second.version = std::max(it->second.version, version);
    if (read && epoch == listenEpoch_) it->second.readAt = std::chrono::steady_clock::now();
}

std::optional<int> PgStore::KnownArchiveVersion(std::int64_t playerId) {
    std::lock_guard lock(versionsMutex_);
    auto it = versions_.find(playerId);
    if (it == versions_.end() || it->second.epoch != listenEpoch_ ||
        std::chrono::steady_clock::now() - it->second.readAt >= kVersionTrust)
        return std::nullopt;
    return it->second.version;
}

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
    if (!q.running) {
        q.running = true;
        readyPlayers_.push_back(playerId);
        savesCv_.notify_one();
    }
}

// A save runner: takes a player whose saves wait and runs them, one batch after another
// while more arrive; with other players waiting too, they take turns.
void PgStore::RunSaveQueues() {
    std::unique_lock lock(savesMutex_);
    for (;;) {
        savesCv_.wait(lock, [&] { return !readyPlayers_.empty() || stopping_; });
        if (readyPlayers_.empty()) return;
        std::int64_t playerId = readyPlayers_.front();
        readyPlayers_.pop_front();
        SaveQueue& q = saveQueues_[playerId];  // nodes stay put while others are added
        std::vector<std::unique_ptr<PendingSave>> batch;
        batch.swap(q.waiting);
        lock.unlock();
        std::vector<PendingSave*> saves;
        for (auto& p : batch) saves.push_back(p.get());
        try {
            RunSaves(playerId, saves, q.known);
        } catch (...) {
            for (auto* p : saves) p->error = std::current_exception(), p->result.reset();
        }
        lock.lock();
        if (q.waiting.empty()) {
            saveQueues_.erase(playerId);
        } else {
            // Still running: the next batch goes to another runner now, while this one answers
            // the batch just committed, so the player's saves wait for no answering.
            readyPlayers_.push_back(playerId);
            savesCv_.notify_one();
        }
        lock.unlock();
        for (auto* p : saves) p->done(p->result, p->error);
        batch.clear();
        lock.lock();
    }
}

// The saves in arrival order, each merged over the ones before it. With the stored version and
// entry sizes known from the player's last batch, in one statement that applies only while the
// version is unchanged: one round trip and its commit. Otherwise (or when another writer came
// between) in one transaction of two round trips: the stored version (locked) and entry sizes,
// then the changes and the commit.
void PgStore::RunSaves(std::int64_t playerId, const std::vector<PendingSave*>& saves,
                       std::optional<StoredSizes>& known) {
    std::map<std::string, std::pair<const std::string*, std::size_t>> written;
    std::vector<std::optional<int>> results;
    // From the stored state: fills `written` and `results`, leaves the merged state in place.
    auto merge = [&](int& version, std::map<std::string, std::size_t>& sizes) {
        written.clear();
        results.clear();
        for (const PendingSave* save : saves) {
            auto next = sizes;
            std::map<std::string, std::size_t> added;
            for (const auto& [k, v] : save->entries) next[k] = added[k] = ArchiveEntryAnswerBytes(k, v);
            std::size_t total = kArchiveAnswerFrame;
            for (const auto& [k, n] : next) total += n;
            if (total > save->maxAnswerBytes) {
                results.push_back(std::nullopt);
                continue;
            }
            sizes.swap(next);
            for (const auto& [k, v] : save->entries) written[k] = {&v, added[k]};
            version = std::max(version, save->sentVersion) + 1;
            results.push_back(version);
        }
    };
    std::optional<StoredSizes> last;
    last.swap(known);  // unknown until this batch ends well
    std::uint64_t epoch;
    {
        std::lock_guard lock(versionsMutex_);
        epoch = listenEpoch_;
    }
    Lease l(*this);
    if (last) {
        int version = last->version;
        auto sizes = last->sizes;
        merge(version, sizes);
        if (!written.empty()) {
            std::vector<const std::string*> keys, values;
            std::vector<std::int64_t> bytes;
            for (const auto& [k, w] : written) {
                keys.push_back(&k);
                values.push_back(w.first);
                bytes.push_back((std::int64_t)w.second);
            }
            PrepareSaves(l.get());
            auto r =
                RunPrepared(l.get(), "vesko_save_if_unchanged",
                            {playerId, last->version, version, NowMs(), TextArray(keys), TextArray(values),
                             NumberArray(bytes), std::to_string(playerId) + " " + std::to_string(version)});
            if (r->Rows() == 1) {
                SawVersion(playerId, version, true, epoch);
                for (std::size_t i = 0; i < saves.size(); ++i) saves[i]->result = results[i];
                known = StoredSizes{version, std::move(sizes)};
                return;
            }
        }
    }
    try {
        int version = 0;
        std::map<std::string, std::size_t> sizes;
        {
            PrepareSaves(l.get());
            Pipeline read(l.get());
            read.Send("BEGIN");
            read.SendPrepared("vesko_save_row", {playerId, NowMs()});
            read.SendPrepared("vesko_save_lock", {playerId});
            read.SendPrepared("vesko_save_sizes",
                              {playerId, (std::int64_t)kLegacyEntryFactor, (std::int64_t)kLegacyEntryExtra});
            auto r = read.Finish();
            version = (int)r[2]->Int(0, 0);
            for (int i = 0; i < r[3]->Rows(); ++i) sizes[r[3]->Text(i, 0)] = (std::size_t)r[3]->Int(i, 1);
        }
        const int stored = version;
        merge(version, sizes);
        {
            Pipeline write(l.get());
            for (const auto& [k, w] : written)
                write.SendPrepared("vesko_save_entry", {playerId, k, *w.first, (std::int64_t)w.second});
            if (!written.empty()) {
                write.SendPrepared("vesko_save_version", {playerId, version, NowMs()});
                write.SendPrepared("vesko_save_notify",
                                   {std::to_string(playerId) + " " + std::to_string(version)});
            }
            write.Send("COMMIT");
            write.Finish();
        }
        SawVersion(playerId, version, true, epoch);
        for (std::size_t i = 0; i < saves.size(); ++i) saves[i]->result = results[i];
        // Nothing written leaves the stored version as it was.
        known = StoredSizes{written.empty() ? stored : version, std::move(sizes)};
    } catch (...) {
        // Nothing of the batch is kept: a transaction left open by a failed statement ends here.
        if (PQstatus(l.get()) == CONNECTION_OK && PQtransactionStatus(l.get()) != PQTRANS_IDLE)
            PQclear(PQexec(l.get(), "ROLLBACK"));
        throw;
    }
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
    SawVersion(playerId, a.version, false, 0);
    return a;
}

std::vector<ScoreRow> PgStore::SaveScores(std::int64_t playerId, const std::vector<ScoreUpdate>& scores) {
    Lease l(*this);
    Tx tx(l.get());
    std::vector<ScoreRow> rows;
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
        if (eventsWaiting_.empty()) return;
        // Within the statement's limit of parameters.
        constexpr std::size_t kMostPerBatch = 2000;
        std::vector<std::unique_ptr<PendingEvent>> batch;
        if (eventsWaiting_.size() <= kMostPerBatch) {
            batch.swap(eventsWaiting_);
        } else {
            std::move(eventsWaiting_.begin(), eventsWaiting_.begin() + kMostPerBatch,
                      std::back_inserter(batch));
            eventsWaiting_.erase(eventsWaiting_.begin(), eventsWaiting_.begin() + kMostPerBatch);
        }
        lock.unlock();
        std::exception_ptr error;
        try {
            InsertEvents(batch);
        } catch (...) {
            error = std::current_exception();
        }
        for (auto& p : batch) p->done(error ? 0 : p->id, error);
        batch.clear();
        lock.lock();
    }
}

// The events in one statement and one commit: the events arriving meanwhile gather for the next.
void PgStore::InsertEvents(const std::vector<std::unique_ptr<PendingEvent>>& batch) {
    Lease l(*this);
    auto ids =
        Run(l.get(), "SELECT nextval(pg_get_serial_sequence('events', 'id')) FROM generate_series(1, $1)",
            {(std::int64_t)batch.size()});
    std::string sql = "INSERT INTO events (id, family, received_ms, remote, headers, body) VALUES ";
    std::vector<Param> params;
    std::int64_t now = NowMs();
    for (std::size_t i = 0; i < batch.size(); ++i) {
        const EventRecord& e = batch[i]->e;
        batch[i]->id = ids->Int((int)i, 0);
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

std::optional<std::int64_t> PgStore::AppendEventOnce(const EventRecord& e, const std::string& onceKey,
                                                     std::int64_t keepMs) {
    Lease l(*this);
    std::int64_t now = NowMs();
    Tx tx(l.get());
    Run(l.get(), "DELETE FROM once_keys WHERE received_ms < $1", {now - keepMs});
    // A repeat arriving while the first copy commits waits here for that commit.
    auto fresh = Run(l.get(),
                     "INSERT INTO once_keys (once_key, received_ms) VALUES ($1, $2) ON CONFLICT DO NOTHING "
                     "RETURNING 1",
                     {onceKey, now});
    if (fresh->Rows() == 0) {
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

int PgStore::CancelSubscriptions(std::int64_t playerId, const std::string& templateId) {
    Lease l(*this);
    auto r = Run(l.get(),
                 "UPDATE subscriptions SET cancelled_ms=$3 WHERE player_id=$1 AND template_id=$2 AND "
                 "cancelled_ms IS NULL",
                 {playerId, templateId, NowMs()});
    return r->Affected();
}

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
        if (!r->Null(i, 7)) s.cancelledMs = r->Int(i, 7);
        out.push_back(s);
    }
    return out;
}

}  // namespace vesko::server
