#pragma once
// The server's storage, one interface over SQLite (the embedded default: one file, WAL,
// every write durable before it is acknowledged) and PostgreSQL (several server
// processes may share one database). All operations are safe to call from many threads.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vesko::server {

// Who a request comes from: the identity headers.
struct Identity {
    std::string umid, channel, platform, uuid, openid;
};

struct Player {
    std::int64_t id = 0;
    std::string userTag;
    bool created = false;  // created by this call
};

struct ArchiveSnapshot {
    int version = 0;
    std::map<std::string, std::string> entries;  // stored key -> JSON text of its entry
};

struct ScoreUpdate {
    std::string key;
    double value = 0;
    std::optional<std::string> userName, avatar, extendField, province, city;
};

struct ScoreRow {
    std::int64_t playerId = 0;
    std::string openId;
    double value = 0;
    std::string userName, avatar, extendField, province, city;
    std::int64_t updatedMs = 0;  // when the value was reached: the earlier ranks first among equals
};

struct ProvinceTotal {
    std::string province;
    std::int64_t sum = 0;
    int count = 0;
};

struct EventRecord {
    std::int64_t id = 0;
    std::string family;  // the request path, or "bi/<app id>"
    std::int64_t receivedMs = 0;
    std::string remote;
    std::string headersJson;  // object of the request's headers
    std::string body;         // bytes as received
};

struct Verification {
    std::int64_t playerId = 0;
    std::string idHash;  // keyed hash; the number itself is never stored
    bool adult = false;
    std::string pi;
    std::int64_t verifiedMs = 0;
};

struct Subscription {
    std::int64_t id = 0;
    std::int64_t playerId = 0;
    std::string templateId, dataJson, messageType;
    int expire = 0;
    std::int64_t createdMs = 0;
    std::optional<std::int64_t> cancelledMs;
};

class Store {
public:
    virtual ~Store() = default;

    // "sqlite:FILE" or a "postgresql://" (or "postgres://") connection URI; throws
    // std::runtime_error with a message that carries no password.
    static std::unique_ptr<Store> Open(const std::string& url, int connections);

    virtual std::string Describe() const = 0;
    // True when other processes may write the same data, so nothing may be cached.
    virtual bool Shared() const = 0;
    // Durable commits and the syncs that made them durable, since the store was opened; zero
    // where the database counts these itself.
    struct WriteCounts {
        std::uint64_t commits = 0, syncs = 0;
    };
    virtual WriteCounts Writes() { return {}; }

    // Finds the player of `who`, creating it with `newTag` on first sight.
    virtual Player LoginPlayer(const Identity& who, const std::string& newTag) = 0;
    virtual int ArchiveVersion(std::int64_t playerId) = 0;
    // The version ArchiveVersion would answer, when the store can tell it without a round trip
    // to the database; nullopt otherwise.
    virtual std::optional<int> KnownArchiveVersion(std::int64_t) { return std::nullopt; }
    // Merges `entries` per key (last writer wins); the version becomes one more than the
    // highest of the stored and the sent version. Returns the new version, or nullopt (and
    // changes nothing) when the merged archive's download would pass `maxAnswerBytes`.
    virtual std::optional<int> SaveArchive(std::int64_t playerId, int sentVersion,
                                           const std::map<std::string, std::string>& entries,
                                           std::size_t maxAnswerBytes) = 0;
    virtual ArchiveSnapshot LoadArchive(std::int64_t playerId) = 0;

    // Keeps the best (highest) value per score key; profile fields only when sent. Returns
    // the stored rows of the keys sent, as they are after the change.
    virtual std::vector<ScoreRow> SaveScores(std::int64_t playerId,
                                             const std::vector<ScoreUpdate>& scores) = 0;
    // Best first, ties by earlier arrival; rows of the players of one app.
    virtual std::vector<ScoreRow> TopScores(const std::string& umid, const std::string& key, int limit) = 0;
    // The player's row and its 1-based rank on the board.
    virtual std::optional<std::pair<ScoreRow, int>> PlayerScore(std::int64_t playerId,
                                                                const std::string& umid,
                                                                const std::string& key) = 0;
    virtual std::vector<ProvinceTotal> ProvinceTotals(const std::string& umid, const std::string& key) = 0;
    // For stores other processes write too: `changed` gets every score row saved anywhere
    // (with its player's umid and its key) soon after its commit; `lost` is called when
    // changes may have been missed. Called from a thread of the store's own.
    struct ScoreWatch {
        std::function<void(const std::string& umid, const std::string& key, const ScoreRow& row)> changed;
        std::function<void()> lost;
    };
    virtual void WatchScores(ScoreWatch) {}

    // Append-only; returns the record's id.
    virtual std::int64_t AppendEvent(const EventRecord& e) = 0;
    // Appends `e` unless a record with the same `onceKey` was appended within the last
    // `keepMs`; nullopt for such a repeat. Keys older than that are forgotten.
    virtual std::optional<std::int64_t> AppendEventOnce(const EventRecord& e, const std::string& onceKey,
                                                        std::int64_t keepMs) = 0;
    virtual std::vector<EventRecord> Events(const std::string& family, int limit) = 0;

    // The two durable writes the game sends most, for callers that must not wait: each does
    // its write and calls `done` once the write is durable, with the result or the error that
    // kept it from being (then nothing was kept). A store whose writes run ahead of their sync
    // calls it later, on a thread of its own (WritesRunAhead()); by default it is called before
    // the function returns, as the blocking call would have answered.
    virtual bool WritesRunAhead() const { return false; }
    using EventDone = std::function<void(std::int64_t id, std::exception_ptr error)>;
    virtual void AppendEventLater(const EventRecord& e, EventDone done);
    using SaveDone = std::function<void(std::optional<int> version, std::exception_ptr error)>;
    virtual void SaveArchiveLater(std::int64_t playerId, int sentVersion,
                                  const std::map<std::string, std::string>& entries,
                                  std::size_t maxAnswerBytes, SaveDone done);

    virtual void SaveVerification(const Verification& v) = 0;
    virtual std::vector<Verification> Verifications(std::int64_t playerId) = 0;

    virtual std::int64_t Subscribe(const Subscription& s) = 0;
    // Cancels the player's active subscriptions of the template; returns how many.
    virtual int CancelSubscriptions(std::int64_t playerId, const std::string& templateId) = 0;
    virtual std::vector<Subscription> Subscriptions(std::int64_t playerId) = 0;
};

std::int64_t NowMs();

// The most one archive entry adds to the larger of the archive's two download answers (the
// Base64 of the content's JSON text, and that text quoted again inside the compressed answer).
std::size_t ArchiveEntryAnswerBytes(const std::string& key, const std::string& value);
// What the stored archive entries of an older server count for: the worst case of their lengths.
constexpr std::size_t kLegacyEntryFactor = 4, kLegacyEntryExtra = 16;
// The answers' own frame beside the entries.
constexpr std::size_t kArchiveAnswerFrame = 128;

}  // namespace vesko::server
