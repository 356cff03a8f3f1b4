#pragma once
// Where a recorder or a replay of the session (engine/replay) meets the web layer: every
// answer the network (or a file) gives is told to a recorder as it completes, and a
// replay gives the recorded answers in place of the network, in the frame they arrived.
// Requests are known by their number in the order they were sent in the session.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class WebRequest;

struct WebAnswer {
    std::uint64_t sequence = 0;  // 1 for the session's first request sent
    std::string method;
    std::string url;
    int result = 0;  // WebRequest::Result
    long status = 0;
    std::string error;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

class WebAnswerLog {
public:
    virtual ~WebAnswerLog() = default;
    // True while the session's answers come from the record: requests stay off the network.
    virtual bool replaying() const = 0;
    // Recording: a request completed by the network, a file read or a time-out (not an
    // abort by its caller), just before its completion callbacks run.
    virtual void Answered(std::uint64_t sequence, const WebRequest& request) = 0;
    // Replay: the next recorded answer due by `frame` (in the order they arrived), or null;
    // TakeAnswer moves past it once it has been given.
    virtual const WebAnswer* NextAnswer(long frame) = 0;
    virtual void TakeAnswer() = 0;
    // Replay: play has left the record (an answer to a request that was not sent, or sent
    // to another address).
    virtual void Diverged(const std::string& what) = 0;
};

}  // namespace engine
