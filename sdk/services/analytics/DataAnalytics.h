#pragma once
// Event analytics for game code: level progress, resource consumption and output, custom,
// share, invitee and advert events, and a list of generic events, each family posted to
// its own endpoint of the SDK's HTTP API with the SDK's identity headers. Every event
// makes one attempt: what is lost on the way is only logged. The level and resource
// families follow the online configuration's switches (trackNum, vesko_reportFlag).
// Events need the SDK's platform object for their headers: before start-up they are
// refused with a log line. Main thread only.

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "framework/http/HttpManager.h"
#include "sdk/services/analytics/AnalyticsData.h"

namespace VeskoSDK {

class VKSDKBase;

class DataAnalytics {
public:
    // A generic event: members of any JSON kind, in the order they were added.
    using EventMap = nlohmann::ordered_json;

    static DataAnalytics& Instance();
    // Subscribes the pause and quit handlers, which send the waiting generic events.
    DataAnalytics();
    ~DataAnalytics();
    DataAnalytics(const DataAnalytics&) = delete;
    DataAnalytics& operator=(const DataAnalytics&) = delete;

    // Level progress, posted while level tracking is on. A start also records the level
    // with the SDK manager, tracking or not. `progress` is the share of the level done
    // (0 to 1), sent as whole percent in the "device" header.
    void GameStart(int32_t level, const std::string& mode);
    void GameWin(int32_t level, const std::string& mode);
    void GameFail(int32_t level, const std::string& mode, float progress);
    // The first three revives of a level are sent; later ones are logged only.
    void GameRevive(int32_t level, const std::string& mode, float progress);

    // A resource event, posted while the report flag is on.
    void ConsumeOutputEvent(ConsumeOutput consumeOutput, ConsumeOutputEventType eventType);
    // Custom events, posted while the report flag is on. The five-text form leaves out an
    // empty type or action; the record form sends its four texts as they are.
    void CustomEvent(const std::string& eventCode, const std::string& eventName, const std::string& type,
                     const std::string& action, const std::string& pattern);
    void CustomEvent(const CustomData& customData);
    // Everything travels in headers, beside the SDK's own.
    void ShareEvent(const std::string& location, const std::string& type, ShareAction action,
                    const std::string& combineShareId);
    // The caller's map is the request's only headers.
    void SaveInviteeData(const VeskoFramework::HttpHeader& header);
    void SendAdEvent(AdEventAction action, AdEventType type, const std::string& advertId);

    // Completes the map (event name, time, version, the fixed members) and queues it; the
    // list goes out once it holds _sendCount events. The members "DataTime",
    // "gameversion", "type", "mode", "originNum" and "num" are the service's own: a map
    // that brings one is refused, with an error line naming it.
    void SendEvent(const std::string& eventName, EventMap map);
    // Sends the waiting generic events now, in one request.
    void Flash();

    // Generic events waiting to be sent.
    std::vector<EventMap> _dataDicList;
    // The list length at which the list is sent.
    int32_t _sendCount = 1;
    // Revives reported in the running level.
    int32_t _reviveTimes = 0;
    // Unix milliseconds (device clock) of the running level's start; 0 when none runs.
    int64_t _gameStartTime = 0;

private:
    void Track(int32_t level, const std::string& mode, int32_t action, float progress);
    // The report flag of the online configuration.
    bool CanReport() const;
    // The platform object, or null with "DataAnalytics.<origin>.fail ..." logged.
    static VKSDKBase* Platform(const char* origin);

    int pauseHandler_ = 0;
    int quitHandler_ = 0;
};

}  // namespace VeskoSDK
