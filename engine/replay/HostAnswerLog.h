#pragma once
// Where a recorder or a replay of the session meets the platform's host application (the
// SDK's bridge to it): every answer the host gives a call, and every message it delivers
// to the game, is told to a recorder; a replay gives the recorded answers in place of the
// host, which is then never called, and delivers the recorded messages in their frames.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace engine {

// An object the host handed out, known by its number in the session (0 is null).
struct HostObject {
    std::uint64_t id = 0;
    bool operator==(const HostObject&) const = default;
};

// A value as the host gives it: void or null, boolean, int, long, float, text, texts or
// an object.
using HostValue = std::variant<std::monostate, bool, std::int32_t, std::int64_t, float, std::string,
                               std::vector<std::string>, HostObject>;

struct HostAnswer {
    // What was called, with its arguments ("static com.util.JniUtil.getChannel()Ljava/lang/String; ()").
    std::string call;
    bool thrown = false;
    HostValue value;             // unless thrown
    std::string exceptionClass;  // if thrown
    std::string message;         // if thrown
};

struct HostMessage {
    std::string object;
    std::string method;
    std::string text;
};

class HostAnswerLog {
public:
    virtual ~HostAnswerLog() = default;
    // True while the host's answers come from the record: the host is not called.
    virtual bool replaying() const = 0;
    // Recording: the host answered (or threw for) a call.
    virtual void HostAnswered(const HostAnswer& answer) = 0;
    // Recording: a message of the host reaches the game, on the main thread.
    virtual void HostDelivered(const HostMessage& message) = 0;
    // Replay: the recorded answer to `call`; null, with play stopped, when the record's next
    // call is another one or the record holds no more.
    virtual const HostAnswer* HostAnswerTo(const std::string& call) = 0;
};

}  // namespace engine
