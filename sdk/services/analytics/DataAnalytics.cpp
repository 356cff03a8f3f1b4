/*
 * Turns calls from game code into HTTP posts, each family with its own gate and body layout. Level
 * events run through Track, which needs a start time from GameStart before it sends a win or a
 * fail. Resource and custom events must pass CanReport; share, invitee and advert events skip that
 * switch. Only generic events wait: SendEvent queues them in _dataDicList, and Flash empties the
 * list into one JSON array when it is long enough or the application pauses or quits.
 */
#include "sdk/services/analytics/DataAnalytics.h"

#include <cmath>
#include <exception>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/core/DateTime.h"
#include "engine/core/JsonUtility.h"
#include "engine/core/Runtime.h"
#include "framework/bootstrap/FrameworkEvent.h"
#include "framework/utility/UtilityDateTime.h"
#include "framework/utility/UtilityDebug.h"
#include "sdk/VKSDKBase.h"
#include "sdk/VKSDKManager.h"
#include "sdk/services/storage/StoragerManager.h"

namespace VeskoSDK {
namespace {
using VeskoFramework::HttpHeader;
using VeskoFramework::HttpManager;
using VeskoFramework::Utility::Debug::LogErrorSDK;
using VeskoFramework::Utility::Debug::LogSDK;
using Json = nlohmann::ordered_json;

// Lies outside the 0 to 1 range of a real share, and a float holds -1 exactly, so Track can
// compare with != without rounding trouble.
constexpr int32_t kNoProgress = -1;
// Must match the members SendEvent assigns unconditionally. "eventName" is left out because a map
// may bring its own.
const char* const kReserved[] = {"DataTime", "gameversion", "type", "mode", "originNum", "num"};

int64_t NowMs() {
    return VeskoFramework::Utility::DateTime::GetTimeStamp();
}

// Callers' texts may hold bytes that are not UTF-8: they go out replaced, never as a
// failed event.
std::string Compact(const Json& j) {
    // An indent of -1 keeps the text on one line, as a header value needs. The library's default
    // error handler would throw on a bad byte.
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The "device" header of the level and resource families: one member's compact object.
template <class V>
std::string DeviceHeader(const char* name, const V& value) {
    // DeviceHeader("progress", 45) gives {"progress":45}; a string value comes out quoted and
    // escaped.
    Json j = Json::object();
    j[name] = value;
    return Compact(j);
}

// The answer envelope, or the reason it cannot be read.
std::optional<UpLoadingBackResultInfo> ReadAnswer(const std::string& text, std::string& error) {
    // Keeps a malformed answer from throwing out of the HTTP callback that reads it; error is
    // written only on failure.
    try {
        return engine::JsonUtility::FromJson<UpLoadingBackResultInfo>(text);
    } catch (const std::exception& e) {
        error = e.what();
        return std::nullopt;
    }
}

// What the resource, custom and batch families do with an answer: `origin` names the
// family in the log lines.
HttpManager::TextCallback EnvelopeLogger(std::string origin) {
    // An unreadable answer logs the parser's reason, while a readable one with a code other than
    // 200 logs its whole text, so the server's own message is seen. The lambda owns its copy of
    // origin because it outlives this call.
    return [origin](const std::string& text) {
        std::string error;
        const std::optional<UpLoadingBackResultInfo> answer = ReadAnswer(text, error);
        if (!answer)
            LogSDK("DataAnalytics." + origin + ".error " + error);
        else if (answer->code == 200)
            LogSDK("DataAnalytics." + origin + ".suc");
        else
            LogSDK("DataAnalytics." + origin + ".error " + text);
    };
}

int32_t WholePercent(float progress) {
    // Rounds down: 0.456 gives 45, and 0.999 gives 99, so an unfinished level is not shown as 100.
    const float percent = std::floor(progress * 100.0f);
    // A share outside any level's range is a caller's slip: it must not become undefined.
    if (!std::isfinite(percent) || std::fabs(percent) > 2e9f) return 0;
    // The 2e9 bound lies below the int32_t maximum of 2147483647, so the cast always fits.
    return static_cast<int32_t>(percent);
}
}  // namespace

DataAnalytics& DataAnalytics::Instance() {
    return engine::Runtime::Current().Singleton<DataAnalytics>();
}

DataAnalytics::DataAnalytics() {
    // At 1, an accepted generic event is sent as soon as it is queued.
    _sendCount = 1;
    // Resuming arrives here with pause false and sends nothing. Pausing matters because a mobile
    // system may end a paused application without a quit event.
    pauseHandler_ = VeskoFramework::FrameworkEvent::MonoApplicationPause().Add([this](bool pause) {
        if (pause) Flash();
    });
    quitHandler_ = VeskoFramework::FrameworkEvent::MonoApplicationQuit().Add([this] { Flash(); });
}

// The framework's events were created before this service and outlive it; the handlers
// are only ever run by them.
DataAnalytics::~DataAnalytics() = default;

VKSDKBase* DataAnalytics::Platform(const char* origin) {
    // Looked up on each call rather than kept, so events start to pass as soon as the SDK is up.
    VKSDKBase* sdk = VKSDKManager::Instance().GetSDK();
    if (!sdk) LogSDK(std::string("DataAnalytics.") + origin + ".fail the SDK has not started");
    return sdk;
}

bool DataAnalytics::CanReport() const {
    VKSDKBase* sdk = VKSDKManager::Instance().GetSDK();
    // No platform object or no configuration yet counts as switched off; so does a flag value
    // other than 1.
    const DataStruct::GameConfig* config = sdk ? sdk->GetGameConfig() : nullptr;
    return config && config->vesko_reportFlag == 1;
}

// ---- level progress ----------------------------------------------------------------

void DataAnalytics::GameStart(int32_t level, const std::string& mode) {
    // Reset even if Track then refuses the start, so the new level's revives begin again at type
    // 3.
    _reviveTimes = 0;
    VKSDKManager::Instance().SetLevel(level, mode);
    Track(level, mode, 0, kNoProgress);
}

void DataAnalytics::GameWin(int32_t level, const std::string& mode) {
    Track(level, mode, 1, kNoProgress);
}

void DataAnalytics::GameFail(int32_t level, const std::string& mode, float progress) {
    Track(level, mode, 2, progress);
}

void DataAnalytics::GameRevive(int32_t level, const std::string& mode, float progress) {
    // The counter gives the event type: revives with the counter at 0, 1 and 2 are sent as types
    // 3, 4 and 5. The fourth only logs "action = 6" and leaves the counter alone.
    if (_reviveTimes < 0 || _reviveTimes > 2) {
        LogSDK("DataAnalytics.GameRevive.fail action = " + std::to_string(_reviveTimes + 3));
        return;
    }
    Track(level, mode, 3 + _reviveTimes, progress);
    // Counts the revive even when Track refused to post it.
    ++_reviveTimes;
}

// Action is 0 for a start, 1 for a win, 2 for a fail, and 3 to 5 for revives; it is sent as
// "type".
void DataAnalytics::Track(int32_t level, const std::string& mode, int32_t action, float progress) {
    VKSDKBase* sdk = VKSDKManager::Instance().GetSDK();
    // Checked before the clock is touched, so a start made while tracking is off sets no start
    // time.
    if (!sdk || !sdk->LevelTrack()) {
        LogSDK("DataAnalytics.SetLevelTrack.fail LevelTrack = false");
        return;
    }
    int64_t time = 0;
    if (action == 1 || action == 2) {
        // A win or fail with no running start is dropped whole, not sent with a zero time.
        if (_gameStartTime == 0) {
            LogSDK("game time error");
            return;
        }
        const int64_t seconds = (NowMs() - _gameStartTime) / 1000;
        // A start at 1000000 ms and a win at 1042700 ms give 42 seconds. Spans under a second,
        // negative ones after the clock was set back, and huge ones are sent as 0.
        time = seconds >= 1 && seconds <= 2147483646 ? seconds : 0;
        // The first win or fail uses up the start time, so a second needs another GameStart.
        _gameStartTime = 0;
    }
    // A second start overwrites the first. Revives neither need this time nor reset it.
    if (action == 0) _gameStartTime = NowMs();

    HttpHeader body;
    body["gameVersion"] = std::to_string(sdk->GetGameVersion());
    body["level"] = std::to_string(level);
    body["model"] = mode;
    body["time"] = std::to_string(time);
    body["type"] = std::to_string(action);
    HttpHeader header = sdk->GetHttpHeader();
    // Starts and wins pass kNoProgress and so carry no "device" header; a fail at 0.456 carries
    // {"progress":45}.
    if (progress != kNoProgress) header["device"] = DeviceHeader("progress", WholePercent(progress));
    HttpManager::Instance().Post1(
        "mini/events/levelRecord", body,
        [](const std::string& text) { LogSDK("DataAnalytics.SetLevelTrack.suc = " + text); },
        [](const std::string& text) { LogSDK("DataAnalytics.SetLevelTrack.fail error = " + text); },
        std::move(header), 1, 0);
}

// ---- resources and custom events ---------------------------------------------------

void DataAnalytics::ConsumeOutputEvent(ConsumeOutput record, ConsumeOutputEventType eventType) {
    if (!CanReport()) {
        LogSDK("DataAnalytics.ConsumeOutputEvent.Can = false");
        return;
    }
    // Only an absent list is refused here; an empty one goes on and becomes "[]".
    if (!record.content) {
        LogSDK("DataAnalytics.ConsumeOutputEvent.content = null");
        return;
    }
    if (record.action.empty() || record.source.empty()) {
        LogSDK("DataAnalytics.ConsumeOutputEvent.action = null or source = null");
        return;
    }
    if (eventType == ConsumeOutputEventType::None) {
        LogSDK("DataAnalytics.ConsumeOutputEvent.eventType = None");
        return;
    }
    VKSDKBase* sdk = Platform("ConsumeOutputEvent");
    if (!sdk) return;
    // The argument wins over whatever type the record brought, and the value sent below is read
    // from the record.
    record.eventType = eventType;

    // Stays an array when there is nothing to add. One entry looks like
    // {"goods":"gold","num":5,"balance":20}, in that order because ordered_json keeps insertion
    // order.
    Json content = Json::array();
    for (const ConsumeOutputContent& c : *record.content)
        content.push_back(Json{{"goods", c.goods}, {"num", c.num}, {"balance", c.balance}});
    StoragerManager& store = StoragerManager::Instance();
    HttpHeader body;
    body["gameVersion"] = std::to_string(sdk->GetGameVersion());
    // The login counts come from local storage and fall back to 0 when nothing is stored.
    body["startDayNumber"] = std::to_string(store.GetInt(store.vk_login_days, 0));
    body["startNumber"] = std::to_string(store.GetInt(store.vk_login_times, 0));
    body["action"] = record.action;
    // The form holds flat strings, so the array is embedded as JSON text.
    body["content"] = Compact(content);
    body["eventCode"] = record.eventCode;
    body["eventType"] = NameOf(record.eventType);
    body["level"] = std::to_string(record.level);
    body["rank"] = std::to_string(record.rank);
    body["source"] = record.source;
    body["status"] = std::to_string(record.status);
    body["timeConsume"] = std::to_string(record.timeConsume);
    HttpHeader header = sdk->GetHttpHeader();
    if (!record.pattern.empty()) header["device"] = DeviceHeader("pattern", record.pattern);
    HttpManager::Instance().Post1(
        "app/events/consumeOutputEvents", body, EnvelopeLogger("ConsumeOutputEvent"),
        [](const std::string& text) { LogSDK("DataAnalytics.ConsumeOutputEvent.error " + text); },
        std::move(header), 1, 0);
}

void DataAnalytics::CustomEvent(const std::string& eventCode, const std::string& eventName,
                                const std::string& type, const std::string& action,
                                const std::string& pattern) {
    if (!CanReport()) {
        LogSDK("DataAnalytics.ConsumeOutputEvent.Can = false");
        return;
    }
    VKSDKBase* sdk = Platform("CustomEvent");
    if (!sdk) return;
    HttpHeader body;
    body["eventCode"] = eventCode;
    body["eventName"] = eventName;
    // An omitted key differs from an empty value: the record overload below sends both keys even
    // when empty.
    if (!type.empty()) body["type"] = type;
    if (!action.empty()) body["action"] = action;
    body["gameVersion"] = std::to_string(sdk->GetGameVersion());
    HttpHeader header = sdk->GetHttpHeader();
    if (!pattern.empty()) header["device"] = DeviceHeader("pattern", pattern);
    HttpManager::Instance().Post1("app/events/customEventsPro", body, EnvelopeLogger("SendCustomEvent"),
                                  nullptr, std::move(header), 1, 0);
}

void DataAnalytics::CustomEvent(const CustomData& customData) {
    if (!CanReport()) {
        LogSDK("DataAnalytics.ConsumeOutputEvent.Can = false");
        return;
    }
    VKSDKBase* sdk = Platform("CustomEvent");
    if (!sdk) return;
    HttpHeader body;
    body["action"] = customData.action;
    body["eventCode"] = customData.eventCode;
    body["eventName"] = customData.eventName;
    body["type"] = customData.type;
    body["gameVersion"] = std::to_string(sdk->GetGameVersion());
    HttpHeader header = sdk->GetHttpHeader();
    if (!customData.pattern.empty()) header["device"] = DeviceHeader("pattern", customData.pattern);
    HttpManager::Instance().Post1("app/events/customEventsPro", body, EnvelopeLogger("SendCustomEvent"),
                                  nullptr, std::move(header), 1, 0);
}

// ---- share, invitee and advert events ------------------------------------------------

void DataAnalytics::ShareEvent(const std::string& location, const std::string& type, ShareAction action,
                               const std::string& combineShareId) {
    VKSDKBase* sdk = Platform("ShareEvent");
    if (!sdk) return;
    // A local copy, so the event's fields do not leak into the SDK's own headers.
    HttpHeader header = sdk->GetHttpHeader();
    header["location"] = location;
    // Sends the member name, such as "click"; a cast number without a member gives an empty value.
    header["action"] = NameOf(action);
    header["type"] = type;
    if (!combineShareId.empty()) header["combineShareId"] = combineShareId;
    HttpManager::Instance().Post1(
        "mini/events/shareEvents", std::nullopt,
        [](const std::string&) { LogSDK("DataAnalytics.ShareEvent.suc"); },
        [](const std::string& text) { LogSDK("DataAnalytics.ShareEvent.error :" + text); }, std::move(header),
        1, 0);
}

void DataAnalytics::SaveInviteeData(const HttpHeader& header) {
    // Needs no platform object, so it can run before the SDK starts; the caller must put any
    // identity headers into the map. std::nullopt means there is no form.
    HttpManager::Instance().Post1(
        "mini/events/saveInviteeData", std::nullopt,
        [](const std::string&) { LogSDK("DataAnalytics.SaveInviteeData.suc"); },
        [](const std::string& text) { LogSDK("DataAnalytics.SendInviteeData.error:" + text); }, header, 1, 0);
}

void DataAnalytics::SendAdEvent(AdEventAction action, AdEventType type, const std::string& advertId) {
    VKSDKBase* sdk = Platform("SendAdEvent");
    if (!sdk) return;
    HttpHeader body;
    // The spelling of the enumeration members is part of the protocol: AdEventAction::onclick goes
    // out as "onclick", so renaming a member changes the request.
    body["action"] = NameOf(action);
    body["clickLocation"] = "";
    body["location"] = "";
    body["advertId"] = advertId;
    body["type"] = NameOf(type);
    body["clientTime"] = std::to_string(NowMs());
    if (action == AdEventAction::playEnd) {
        // Both ends on the clock that stamped the request, so that the span is the
        // video's and not the distance between two clocks.
        VKSDKManager& manager = VKSDKManager::Instance();
        // Relies on StartShowRewardAdTime having been set when the video began. A video running
        // from 10:00:00.000 to 10:00:30.250 gives 30250.
        const int64_t ms =
            static_cast<int64_t>((manager.Now() - manager.StartShowRewardAdTime).TotalMilliseconds());
        body["eventCostTime"] = std::to_string(ms);
    }
    HttpManager::Instance().Post1(
        "mini/events/adRecord", body,
        [](const std::string& text) { LogSDK("DataAnalytics.SendAdEvent.suc = " + text); },
        [](const std::string& text) { LogSDK("DataAnalytics.SendAdEvent.error = " + text); },
        sdk->GetHttpHeader(), 1, 0);
}

// ---- generic events ------------------------------------------------------------------

void DataAnalytics::SendEvent(const std::string& eventName, EventMap map) {
    // Lets a caller without extra members pass a default-constructed map; other kinds, such as an
    // array, are refused because members could not be added.
    if (map.is_null()) map = Json::object();
    if (!map.is_object()) {
        LogErrorSDK("DataAnalytics.SendEvent.fail the event's map of " + eventName + " is not an object");
        return;
    }
    // The assignments below would silently overwrite such a member, so the whole event is refused
    // instead.
    for (const char* member : kReserved) {
        if (map.contains(member)) {
            LogErrorSDK("DataAnalytics.SendEvent.fail " + eventName + " brings the reserved member " +
                        member);
            return;
        }
    }
    // Tested before queueing: an event sent before start-up is dropped, not kept for later.
    VKSDKBase* sdk = Platform("SendEvent");
    if (!sdk) return;
    // A name already in the map takes precedence over the argument.
    if (!map.contains("eventName")) map["eventName"] = eventName;
    map["DataTime"] = engine::DateTime::Now().ToString("yyyy-MM-dd HH:mm:ss");
    // Stays a JSON number, while the four fixed members after it are text.
    map["gameversion"] = sdk->GetGameVersion();
    map["type"] = "1";
    map["mode"] = "2";
    map["originNum"] = "1";
    map["num"] = "1";
    _dataDicList.push_back(std::move(map));
    // With _sendCount at 3, two events wait and the third sends all three. The signed comparison
    // makes a zero or negative count send at once, where an unsigned one would turn a negative
    // count into a huge limit.
    if (static_cast<int64_t>(_dataDicList.size()) >= _sendCount) Flash();
}

void DataAnalytics::Flash() {
    // Pausing or quitting with nothing queued sends no request.
    if (_dataDicList.empty()) return;
    VKSDKBase* sdk = Platform("UpLoading");
    // Kept for a later send: the platform object is what the request's headers need.
    if (!sdk) return;
    // Taken out before posting, so an event queued from then on belongs to the next batch and none
    // is sent twice. A failed post does not put the batch back.
    std::vector<EventMap> batch = std::move(_dataDicList);
    // A moved-from vector is valid but has unspecified contents; clearing makes it certainly
    // empty.
    _dataDicList.clear();
    Json body = Json::array();
    // The array keeps the order in which events were queued, and moving avoids copying each JSON
    // tree.
    for (EventMap& event : batch) body.push_back(std::move(event));
    HttpHeader header = sdk->GetHttpHeader();
    header["miniPlatform"] = sdk->GetPlatform();
    // The array itself is the request's text, unlike the form fields the other families pass to
    // Post1.
    HttpManager::Instance().Post3("app/events/batchOutputConsumeRecord", Compact(body),
                                  EnvelopeLogger("UpLoading"), nullptr, std::move(header), 1, 0);
}

}  // namespace VeskoSDK
