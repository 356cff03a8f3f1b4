#pragma once
// The PostgreSQL store (libpq) for a studio that outgrows one machine: a pool of
// connections, every statement parameterised, and each multi-row change in one
// transaction, so several server processes can share one database.

#include <atomic>
#include <condition_variable>
#include <exception>
#include <map>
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
    void SaveVerification(const Verification& v) override;
    std::vector<Verification> Verifications(std::int64_t playerId) override;
    std::int64_t Subscribe(const Subscription& s) override;
    int CancelSubscriptions(std::int64_t playerId, const std::string& templateId) override;
    std::vector<Subscription> Subscriptions(std::int64_t playerId) override;

private:
    class Connection;
    class Lease;
    pg_conn* Acquire();
    void Release(pg_conn* c);

    // Saves of one player that arrive while one of its transactions runs wait and then go
    // in together, in one transaction: they share a commit instead of each waiting for the
    // one before.
    struct PendingSave {
        int sentVersion;
        const std::map<std::string, std::string>* entries;
        std::size_t maxAnswerBytes;
        std::optional<int> result;
        std::exception_ptr error;
        bool done = false;
    };
    struct SaveQueue {
        std::vector<PendingSave*> waiting;
        bool running = false;
    };
    void RunSaves(std::int64_t playerId, const std::vector<PendingSave*>& saves);

    // Events arriving while a batch of them commits wait and go in as the next batch.
    struct PendingEvent {
        const EventRecord* e;
        std::int64_t id = 0;
        std::exception_ptr error;
        bool done = false;
    };
    void InsertEvents(const std::vector<PendingEvent*>& batch);
    std::mutex eventsMutex_;
    std::condition_variable eventsCv_;
    std::vector<PendingEvent*> eventsWaiting_;
    bool eventsRunning_ = false;

    std::mutex savesMutex_;
    std::condition_variable savesCv_;
    std::unordered_map<std::int64_t, SaveQueue> saveQueues_;

    void Listen();
    ScoreWatch watch_;
    std::atomic<bool> stopping_{false};
    std::thread listener_;

    std::string uri_;
    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<pg_conn*> idle_;
    std::vector<pg_conn*> all_;
};

}  // namespace vesko::server
