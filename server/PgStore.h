#pragma once
// The PostgreSQL store (libpq) for a studio that outgrows one machine: a pool of
// connections, every statement parameterised, and each multi-row change in one
// transaction, so several server processes can share one database.
//
// Archive versions are cached while the store watches (WatchScores): every archive save
// announces the player's new version on the channel "vesko_archives" at its commit, and
// each process keeps the highest version it has seen. A cached version is trusted for at
// most kVersionTrust after it was read from the database, and only while the announcements
// are being heard; so a version another process saved reaches ArchiveVersion as soon as its
// announcement arrives, and never later than kVersionTrust after its commit. This process's
// own saves, and archive reads, are seen at once.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "server/Store.h"

struct pg_conn;

namespace vesko::server {

class PgStore : public Store {
public:
    PgStore(const std::string& uri, int connections);
    ~PgStore() override;

    // The URI with any password replaced, for messages and logs.
    static std::string Redact(const std::string& uri);

    std::string Describe() const override { return Redact(uri_); }
    bool Shared() const override { return true; }
    Player LoginPlayer(const Identity& who, const std::string& newTag) override;
    int ArchiveVersion(std::int64_t playerId) override;
    std::optional<int> KnownArchiveVersion(std::int64_t playerId) override;
    static constexpr std::chrono::milliseconds kVersionTrust{1000};
    std::optional<int> SaveArchive(std::int64_t playerId, int sentVersion,
                                   const std::map<std::string, std::string>& entries,
                                   std::size_t maxAnswerBytes) override;
    ArchiveSnapshot LoadArchive(std::int64_t playerId) override;
    std::vector<ScoreRow> SaveScores(std::int64_t playerId, const std::vector<ScoreUpdate>& scores) override;
    std::vector<ScoreRow> TopScores(const std::string& umid, const std::string& key, int limit) override;
    std::optional<std::pair<ScoreRow, int>> PlayerScore(std::int64_t playerId, const std::string& umid,
                                                        const std::string& key) override;
    std::vector<ProvinceTotal> ProvinceTotals(const std::string& umid, const std::string& key) override;
    void WatchScores(ScoreWatch watch) override;
    std::int64_t AppendEvent(const EventRecord& e) override;
    std::optional<std::int64_t> AppendEventOnce(const EventRecord& e, const std::string& onceKey,
                                                std::int64_t keepMs) override;
    std::vector<EventRecord> Events(const std::string& family, int limit) override;
    bool WritesRunAhead() const override { return true; }
    // Queued for the store's runner threads; `done` runs on one of them after the commit.
    void AppendEventLater(const EventRecord& e, EventDone done) override;
    void SaveArchiveLater(std::int64_t playerId, int sentVersion,
                          const std::map<std::string, std::string>& entries, std::size_t maxAnswerBytes,
                          SaveDone done) override;
    void SaveVerification(const Verification& v) override;
    std::vector<Verification> Verifications(std::int64_t playerId) override;
    std::int64_t Subscribe(const Subscription& s) override;
    int CancelSubscriptions(std::int64_t playerId, const std::string& templateId) override;
    std::vector<Subscription> Subscriptions(std::int64_t playerId) override;

private:
    class Connection;
    class Lease;
    // `yieldedTo`: a player's runner holding a connection lets it go while this one waits.
    pg_conn* Acquire(bool yieldedTo = true);
    void Release(pg_conn* c);
    // Prepares the archive save's statements on `c` unless its session has them.
    void PrepareSaves(pg_conn* c);
    std::unordered_map<pg_conn*, int> preparedOn_;  // the backend process that holds them

    // Saves of one player that arrive while one of its transactions runs wait and then go
    // in together, in one transaction: they share a commit instead of each waiting for the
    // one before. A few runner threads of the store's own each run one player's batches at a
    // time on a connection of their own, in pipeline mode: the next batch is sent while the one
    // before commits, checked against what that one leaves if it commits, and written only if
    // it did (see SaveLane), so the database starts it the moment the commit before is durable.
    struct PendingSave {
        int sentVersion = 0;
        std::map<std::string, std::string> entries;
        std::size_t maxAnswerBytes = 0;
        SaveDone done;
        std::optional<int> result;
        std::exception_ptr error;
    };
    // The stored version, its tag and the entry sizes, as a batch that commits leaves them; the
    // next batch checks its saves against them and writes only while version and tag are still
    // these. Every write of the version stores a fresh random tag beside it: another process's
    // save may reach the same version number, but never with the same tag.
    struct StoredSizes {
        int version = 0;
        std::int64_t tag = 0;
        std::map<std::string, std::size_t> sizes;
    };
    struct SaveQueue {
        std::vector<std::unique_ptr<PendingSave>> waiting;
        bool running = false;              // a runner has the player, or it waits in readyPlayers_
        std::optional<StoredSizes> known;  // kept while saves keep coming
        int wake = -1;                     // the runner's wake-up (an eventfd) while it runs them
        bool wantsMore = false;            // the runner would send a batch now: wake it on a save
    };
    class SaveLane;
    static constexpr std::size_t kSaveBatchesInFlight = 2;
    void RunSaveQueues();
    std::mutex savesMutex_;
    std::condition_variable savesCv_;
    std::unordered_map<std::int64_t, SaveQueue> saveQueues_;
    std::deque<std::int64_t> readyPlayers_;
    int idleSaveRunners_ = 0;

    // Events arriving while batches of them commit wait and go in as the next batch. A few
    // runner threads insert batches at once, on connections of their own: the database syncs
    // their commits together, and a batch's statement runs while the one before it waits for
    // the disk.
    static constexpr int kEventBatchesInFlight = 3;
    struct PendingEvent {
        EventRecord e;
        EventDone done;
        std::int64_t id = 0;
    };
    void InsertEvents(const std::vector<std::unique_ptr<PendingEvent>>& batch);
    void RunEventBatches();
    std::mutex eventsMutex_;
    std::condition_variable eventsCv_;
    std::vector<std::unique_ptr<PendingEvent>> eventsWaiting_;

    void Listen();
    // A version read at `readAt`, or announced since (the highest one counts).
    struct KnownVersion {
        int version;
        std::chrono::steady_clock::time_point readAt;
        std::uint64_t epoch;
    };
    void SawVersion(std::int64_t playerId, int version, bool read, std::uint64_t epoch);
    std::mutex versionsMutex_;
    std::unordered_map<std::int64_t, KnownVersion> versions_;
    // Counts the listener's connections; 0 while none hears the announcements.
    std::uint64_t listenEpoch_ = 0, epochs_ = 0;
    ScoreWatch watch_;
    std::atomic<bool> stopping_{false};
    std::thread listener_;

    std::string uri_;
    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<pg_conn*> idle_;
    std::atomic<int> connectionWaiters_{0};  // a player's runner lets its connection go for them
    std::vector<pg_conn*> all_;
    std::vector<std::thread> runners_;
};

}  // namespace vesko::server
