#pragma once
// The SDK's clock that does not depend on the device's: the time of the SDK server
// ("tool/time"), advanced frame by frame since it arrived and asked for again every 300
// seconds of running time. Whenever the server cannot be asked (no answer, a refusal, an
// unreadable answer) it follows the device's clock until the next good answer. With
// SDKConfig::UseServerTime off, Now() is the device's local time.

#include <cstdint>
#include <string>

#include "engine/core/DateTime.h"
#include "engine/core/TypeInfo.h"

namespace VeskoSDK {

// The answer of the time service: the envelope with `data` the Unix time in milliseconds.
struct TimeStampData {
    VESKO_RECORD(TimeStampData)
    std::string msg;
    int32_t code = 0;
    int64_t data = 0;
    static void Reflect(engine::TypeBuilder<TimeStampData>& t);
};

class ServerTime {
public:
    // Created on first use: starts the clock and asks the server.
    static ServerTime& Instance();
    ServerTime();
    ~ServerTime();
    ServerTime(const ServerTime&) = delete;
    ServerTime& operator=(const ServerTime&) = delete;

    // Logs "ServerTime.Init"; the first use of Instance has started the clock.
    void Init();
    // The server-corrected local time: the base plus the whole seconds elapsed since it was set.
    engine::DateTime Now() const;

    // Seconds of running time between two requests.
    static constexpr float kRequestInterval = 300;

    // Base time: the last server time received, or the device time at the last fallback.
    engine::DateTime _nowTime;
    // Seconds elapsed since _nowTime was set.
    float _fixtime = 0;
    // Seconds since the last request was started.
    float _getTimeTime = 0;

private:
    void Update();
    void RequestTime();
    void OnAnswer(const std::string& text);
    void FallBack();

    int updateHandler_ = 0;
};

}  // namespace VeskoSDK
