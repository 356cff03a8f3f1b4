#pragma once
// vesko-server's HTTP service: the SDK API at the root of its address, the data
// server's files below /cdn/, the BI tracking endpoint below /v1/track/, and /healthz.
// Answers are the SDK's envelope {"code","msg","data"}, with code 200 on success.

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>

#include "server/AccessLog.h"
#include "server/BoardCache.h"
#include "server/GameConfigFile.h"
#include "server/HttpTransport.h"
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

    using Handler = void (ApiServer::*)(const HttpRequest&, HttpResponse&);

    void Routes();
    void Dispatch(const HttpRequest& req, HttpResponse& res);
    bool HandleLater(const HttpRequest& req, const HttpReply& reply);
    // `start` begins a durable write and passes on its outcome; `answer` writes the success.
    void AfterWrite(const HttpRequest& req, HttpResponse& res,
                    const std::function<void(std::function<void(std::exception_ptr)>)>& start,
                    std::function<void(HttpResponse&)> answer);
    AccessLog::Line LogLine(const HttpRequest& req);
    void Log(AccessLog::Line line, const HttpResponse& res, std::chrono::steady_clock::time_point start);
    void Route(const HttpRequest& req, HttpResponse& res);
    bool AnswersFromMemory(const HttpRequest& req);
    void RefuseRequest(int status, const HttpRequest& req, HttpResponse& res);
    void Health(const HttpRequest& req, HttpResponse& res);
    void CdnFile(const HttpRequest& req, HttpResponse& res);
    CachedPlayer& PlayerOf(const Identity& who);
    void Login(const HttpRequest& req, HttpResponse& res);
    void Time(const HttpRequest& req, HttpResponse& res);
    void SaveArchivesJson(const HttpRequest& req, HttpResponse& res);
    void SaveArchivesGzip(const HttpRequest& req, HttpResponse& res);
    void GetArchivesJson(const HttpRequest& req, HttpResponse& res);
    void GetArchivesGzip(const HttpRequest& req, HttpResponse& res);
    void SaveRank(const HttpRequest& req, HttpResponse& res);
    void GetRank(const HttpRequest& req, HttpResponse& res);
    void Province(const HttpRequest& req, HttpResponse& res);
    void Event(const HttpRequest& req, HttpResponse& res);
    void RealName(const HttpRequest& req, HttpResponse& res);
    void Subscribe(const HttpRequest& req, HttpResponse& res);
    void CancelSubscribe(const HttpRequest& req, HttpResponse& res);
    void Track(const HttpRequest& req, HttpResponse& res);
    // Answers the save: the new version, or a refusal when the merged archive would be too large.
    void SaveArchive(const HttpRequest& req, CachedPlayer& p, int sentVersion,
                     const std::map<std::string, std::string>& entries, HttpResponse& res);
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
    std::unordered_map<std::string, Handler> gets_, posts_;
    std::unique_ptr<HttpTransport> http_;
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
