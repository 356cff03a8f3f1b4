#pragma once
// The runtime's web transfers: one libcurl multi handle pumped once per frame at the
// frame's start, never waiting on the network. Connections are kept alive and reused
// between requests to the same host.

#include <cstddef>
#include <memory>
#include <unordered_map>

typedef void CURL;
typedef void CURLM;

namespace engine {

class Runtime;
class WebRequest;

class WebRequestSystem {
public:
    // Open connections at most, over all hosts; further requests wait their turn.
    static constexpr long kMaxConnections = 16;

    WebRequestSystem();
    ~WebRequestSystem();
    WebRequestSystem(const WebRequestSystem&) = delete;
    WebRequestSystem& operator=(const WebRequestSystem&) = delete;

    // Requests in flight.
    std::size_t active() const { return active_.size(); }
    // Moves every transfer as far as it goes without waiting, then completes the
    // finished ones. Runs at each frame's start.
    void Pump();

private:
    friend class WebRequest;
    void Start(std::shared_ptr<WebRequest> request);
    void Cancel(WebRequest& request);

    Runtime& runtime_;
    CURLM* multi_ = nullptr;
    std::unordered_map<CURL*, std::shared_ptr<WebRequest>> active_;
    int hook_ = 0;
};

}  // namespace engine
