#pragma once
// vesko-server's HTTP service: the SDK API at the root of its address, the data
// server's files below /cdn/, the BI tracking endpoint below /v1/track/, and /healthz.
// Answers are the SDK's envelope {"code","msg","data"}, with code 200 on success.

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>

#include <httplib.h>

#include "server/AccessLog.h"
#include "server/BoardCache.h"
#include "server/GameConfigFile.h"
#include "server/LocationTable.h"
#include "server/ServerSettings.h"
#include "server/Store.h"

namespace vesko::server {

class ApiServer {
public:
    // Throws std::runtime_error when a setting, the game configuration or the CDN folder is unusable.
    ApiServer(ServerSettings settings, std::unique_ptr<Store> store);
    ~ApiServer();

    // Binds the listening socket; returns the port (useful with port 0), or throws.
    int Bind();
    // Serves until Stop(); returns after every request in progress has been answered.
    void Run();
    void Stop();

private:
    struct CachedPlayer {
        std::int64_t id = 0;
        std::string userTag;
        std::atomic<int> archivesVersion{-1};  // -1: not known here
    };

    void Routes();
    CachedPlayer& PlayerOf(const Identity& who);
    void Login(const httplib::Request& req, httplib::Response& res);
    void Time(const httplib::Request& req, httplib::Response& res);
    void SaveArchivesJson(const httplib::Request& req, httplib::Response& res);
    void SaveArchivesGzip(const httplib::Request& req, httplib::Response& res);
    void GetArchivesJson(const httplib::Request& req, httplib::Response& res);
    void GetArchivesGzip(const httplib::Request& req, httplib::Response& res);
    void SaveRank(const httplib::Request& req, httplib::Response& res);
    void GetRank(const httplib::Request& req, httplib::Response& res);
    void Province(const httplib::Request& req, httplib::Response& res);
    void Event(const httplib::Request& req, httplib::Response& res);
    void RealName(const httplib::Request& req, httplib::Response& res);
    void Subscribe(const httplib::Request& req, httplib::Response& res);
    void CancelSubscribe(const httplib::Request& req, httplib::Response& res);
    void Track(const httplib::Request& req, httplib::Response& res);
    // Answers the save: the new version, or a refusal when the merged archive would be too large.
    void SaveArchive(CachedPlayer& p, int sentVersion, const std::map<std::string, std::string>& entries,
                     httplib::Response& res);
    // Takes one request from the address's budget of event requests; false when it is spent.
    bool WithinBudget(const std::string& address);
    std::string IdHashKey() const { return idHashKey_; }

    ServerSettings settings_;
    // Before the store: the store's watch thread, stopped with the store, feeds the boards.
    std::unique_ptr<BoardCache> boards_;
    std::unique_ptr<Store> store_;
    GameConfigFile gameConfig_;
    LocationTable locations_;
    AccessLog accessLog_;
    std::string idHashKey_;
    httplib::Server http_;
    std::shared_mutex playersMutex_;
    std::unordered_map<std::string, std::unique_ptr<CachedPlayer>> players_;
    struct Budget {
        double tokens;
        std::chrono::steady_clock::time_point at;
    };
    std::mutex budgetMutex_;
    std::unordered_map<std::string, Budget> budgets_;
};

}  // namespace vesko::server
