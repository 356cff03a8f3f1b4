#pragma once
// The BI tracker: install and login events, with the device's properties, queued in
// memory and sent in signed batches to the BI tracking service (independent of the SDK's
// HTTP API) when 30 are waiting, every 60 seconds, when the application pauses or quits,
// when a mini-game host hides the game, and right after each install or login event. A
// batch is signed with the MD5 of its body followed by the app's key, and makes five
// attempts; one that gets no answer goes back to the end of the queue for a later send.
// The endpoint, app id and key are settings of the service account, none built in; the
// key signs and is never logged or stored. Main thread only.

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <nlohmann/ordered_map.hpp>
#include <string>
#include <vector>

#include "engine/core/ProcessSetting.h"

namespace VeskoSDK {

class TarnBrindleBI {
public:
    // Event names.
    struct UpDataType {
        static constexpr const char* install = "$install";
        static constexpr const char* login = "$login";
        static constexpr const char* damnit = "$damnit";
        static constexpr const char* setProfile = "$setProfile";
        static constexpr const char* setProfileOnce = "$$setProfileOnce";
        static constexpr const char* incProfile = "$incProfile";
    };
    // An event's properties, in the order they were added.
    using Props = nlohmann::ordered_map<std::string, std::string>;
    // An event or a batch as it is sent: members in order.
    using Json = nlohmann::ordered_json;

    template <class T>
    using Setting = engine::ProcessSetting<T>;
    // The tracking service: scheme and host, without a trailing "/".
    static inline Setting<std::string> APIURL{"http://127.0.0.1:8600"};
    // The application's id and signing key at the service; empty as shipped.
    static inline Setting<std::string> APPID{""};
    static inline Setting<std::string> APPKey{""};

    static constexpr int _maxDataCount = 30;
    static constexpr int _reportInterval = 60;
    // Attempts per batch before its events go back into the queue.
    static constexpr int kAttempts = 5;
    // The preference that holds 1 once the install event has been sent off.
    static constexpr const char* kInstallKey = "TarnBrindleBI";

    static TarnBrindleBI& Instance();
    TarnBrindleBI();
    ~TarnBrindleBI();
    TarnBrindleBI(const TarnBrindleBI&) = delete;
    TarnBrindleBI& operator=(const TarnBrindleBI&) = delete;

    // Subscribes the timer and the lifecycle handlers (once per process) and tracks the
    // install with level 1 and episode 1.
    void Init();
    // Once per installation: "$install" with the device's properties, sent at once.
    void TrackInstall(int32_t level, int32_t episode);
    // "$login" with the system's properties, sent at once. `systemLanguage` is a name of
    // the engine's language list.
    void TrackLogin(const std::string& systemLanguage, int32_t level, int32_t episode);
    // Queues one event (-1: no level, no episode; the form without a map: no "$props");
    // the queue goes out once it holds 30.
    void SendEvent(const std::string& action, const Props& props, int32_t level, int32_t episode);
    void SendEvent(const std::string& action, int32_t level = -1, int32_t episode = -1);
    // Sends the queue now, when it is not empty.
    void Flash();

    // The batch body of `events` as it is sent, and its sign with `key`.
    static std::string BatchBody(const std::vector<Json>& events);
    static std::string Sign(const std::string& body, const std::string& key);

    // The queue, oldest first.
    std::vector<Json> _eventList;
    int32_t _seq = 1;
    // Seconds of running time since the last timed send.
    float _curTime = 0;

private:
    // Appends the event (props null: no "$props") and sends once the queue holds 30.
    void Queue(const std::string& action, const Json* props, int32_t level, int32_t episode);
    void Send(std::vector<Json> batch);
    void Update();

    bool subscribed_ = false;
};

}  // namespace VeskoSDK
