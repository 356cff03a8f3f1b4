#pragma once
// The runtime's web transfers: one libcurl multi handle pumped once per frame at the
// frame's start, never waiting on the network. Connections are kept alive and reused
// between requests to the same host.

#include <cstddef>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

typedef void CURL;
typedef void CURLM;

namespace engine {

class FileTransfer;
class Runtime;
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
    std::size_t inFlight() const { return active_.size() + waiting_.size() + files_.size(); }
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

    Runtime& runtime_;
    CURLM* multi_ = nullptr;
    std::unordered_map<CURL*, std::shared_ptr<WebRequest>> active_;
    std::deque<std::shared_ptr<WebRequest>> waiting_;
    std::vector<std::unique_ptr<FileTransfer>> files_;
    int hook_ = 0;
};

}  // namespace engine
