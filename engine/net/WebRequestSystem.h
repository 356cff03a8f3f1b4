#pragma once
// The runtime's web transfers: one libcurl multi handle pumped once per frame at the
// frame's start, never waiting on the network. Connections are kept alive and reused
// between requests to the same host.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

typedef void CURL;
typedef void CURLM;

namespace engine {

class FileTransfer;
class Runtime;
class WebAnswerLog;
class WebRequest;

class WebRequestSystem {
public:
    // Transfers (and so connections) at once, over all hosts; further requests wait
    // their turn here, in the order sent, and time out here too: in libcurl's own
    // queue for this a waiting transfer outlives its time-out.
    static constexpr long kMaxConnections = 16;

    WebRequestSystem();
    ~WebRequestSystem();
    WebRequestSystem(const WebRequestSystem&) = delete;
    WebRequestSystem& operator=(const WebRequestSystem&) = delete;

    // Requests sent and not yet done: transferring or waiting their turn.
    std::size_t inFlight() const {
        return active_.size() + waiting_.size() + files_.size() + replayed_.size();
    }

    // The runtime's recorder or replay of web answers (null: none), for the requests sent
    // from now on. Kept apart from the system, which is made only when a first request is.
    static void SetAnswerLog(Runtime& runtime, WebAnswerLog* log);
    static WebAnswerLog* AnswerLog(Runtime& runtime);
    // Moves every transfer as far as it goes without waiting, then completes the
    // finished ones. Runs at each frame's start.
    void Pump();

private:
    friend class WebRequest;
    void Start(std::shared_ptr<WebRequest> request);
    void Cancel(WebRequest& request);
    // Moves waiting requests into the transfer while there is room; true if any moved.
    bool Promote();
    void ExpireWaiting();
    // No socket ready and no timer due: a transfer pass would do nothing.
    bool Idle();
    // Reads a slice of every file:// request; finished ones complete.
    void PumpFiles();
    // A replay: the recorded answers of this frame complete their requests.
    void PumpReplay(WebAnswerLog& log);

    Runtime& runtime_;
    CURLM* multi_ = nullptr;
    std::unordered_map<CURL*, std::shared_ptr<WebRequest>> active_;
    std::deque<std::shared_ptr<WebRequest>> waiting_;
    std::vector<std::unique_ptr<FileTransfer>> files_;
    // A replay's requests, by sequence, waiting for their recorded answers.
    std::map<std::uint64_t, std::shared_ptr<WebRequest>> replayed_;
    std::uint64_t sent_ = 0;
    int hook_ = 0;
};

}  // namespace engine
