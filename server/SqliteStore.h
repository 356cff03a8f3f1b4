#pragma once
// The embedded store: one SQLite file in WAL mode; a write is acknowledged only once the
// WAL is synced past its commit, so it survives a crash or a power cut. One connection;
// the writes arriving while one sync runs (outside the connection's mutex) gather in one
// transaction, committed and synced next (group commit), so each sync acknowledges many.
// The service's hot reads are cached above it.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "server/Store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vesko::server {

class SqliteStore : public Store {
public:
    explicit SqliteStore(const std::filesystem::path& file);
    ~SqliteStore() override;

    std::string Describe() const override { return "sqlite:" + file_.string(); }
    bool Shared() const override { return false; }
    WriteCounts Writes() override;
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
    std::int64_t AppendEvent(const EventRecord& e) override;
    std::optional<std::int64_t> AppendEventOnce(const EventRecord& e, const std::string& onceKey,
                                                std::int64_t keepMs) override;
    std::vector<EventRecord> Events(const std::string& family, int limit) override;
    bool WritesRunAhead() const override { return true; }
    // The write runs now, its `done` on the committer thread after the sync; an error of the
    // write itself is thrown here.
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
    class Statement;
    class WriteScope;
    sqlite3_stmt* Prepare(const char* sql);
    void Exec(const char* sql);
    [[noreturn]] void Fail(const std::string& what) const;
    std::int64_t InsertEvent(const EventRecord& e);
    std::optional<int> WriteArchive(std::int64_t playerId, int sentVersion,
                                    const std::map<std::string, std::string>& entries,
                                    std::size_t maxAnswerBytes);

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    std::string SyncWal();

    void Failed(std::uint64_t from, std::uint64_t upTo);
    // The committer thread: commits the open batch and syncs it, again and again.
    void Commit();

    std::mutex mutex_;  // the connection, and the open batch
    std::condition_variable commitCv_, gateCv_;
    std::atomic<bool> committerWaiting_{false};
    bool inBatch_ = false, stopping_ = false;
    std::size_t batchWrites_ = 0;  // writes done in the open batch
    std::size_t lastBatchWrites_ = 0;
    // A batch smaller than this waits at most kGatherTime for more, when the last one was not alone.
    static constexpr std::size_t kGatherWrites = 8;
    static constexpr std::chrono::microseconds kGatherTime{250};
    std::vector<std::function<void(bool durable)>> batchDone_;  // of the open batch's later writes
    // Batches are numbered from 1: the open one, and the last synced (under syncMutex_).
    std::uint64_t batch_ = 1;
    std::mutex syncMutex_;
    // Writers of odd and of even batches apart: a sync wakes only the writers it made durable.
    std::condition_variable syncedCv_[2];
    std::uint64_t synced_ = 0;
    std::set<std::uint64_t> failed_;  // recent batches whose commit or sync failed
    std::uint64_t syncs_ = 0, acknowledged_ = 0;
    int walFd_ = -1;  // used by the syncing writer only
    unsigned long walInode_ = 0;
    std::unordered_map<const char*, sqlite3_stmt*> statements_;
    std::thread committer_;  // last: started once the rest is ready
};

}  // namespace vesko::server
