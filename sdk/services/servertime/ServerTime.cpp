/*
 * Keeps a clock as a base time plus the frame seconds counted since that base was set.
 * Construction subscribes to the frame event and sends the first request, so the first use needs a
 * running runtime. Answers and failures arrive later through callbacks, and each replaces the base
 * and zeroes the count together; until then the clock runs on from the base it had.
 */
#include "sdk/services/servertime/ServerTime.h"

#include <exception>

#include "engine/core/JsonUtility.h"
#include "engine/core/Reflect.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "framework/bootstrap/FrameworkEvent.h"
#include "framework/http/HttpManager.h"
#include "framework/utility/UtilityDateTime.h"
#include "framework/utility/UtilityDebug.h"
#include "sdk/SDKConfig.h"

namespace VeskoSDK {
namespace {
using VeskoFramework::Utility::Debug::LogFM;
using VeskoFramework::Utility::Debug::LogSDK;
}  // namespace

ServerTime& ServerTime::Instance() {
    return engine::Runtime::Current().Singleton<ServerTime>();
}

ServerTime::ServerTime() : _nowTime(engine::DateTime::Now()) {
    updateHandler_ = VeskoFramework::FrameworkEvent::MonoUpdate().Add([this] { Update(); });
    RequestTime();
}

ServerTime::~ServerTime() = default;

void ServerTime::Init() {
    LogSDK("ServerTime.Init");
}

engine::DateTime ServerTime::Now() const {
    if (!SDKConfig::UseServerTime()) return engine::DateTime::Now();
    // The count is cut to whole seconds first: 12.9 elapsed seconds move the base by 12.
    return _nowTime.AddSeconds(static_cast<double>(static_cast<int64_t>(_fixtime)));
}

void ServerTime::Update() {
    // Running time, not game time: a paused time scale must not stop the clock.
    const float dt = engine::Time::unscaledDeltaTime();
    _fixtime += dt;
    _getTimeTime += dt;
    // Counted apart from _fixtime, which an answer resets at its own moment, so network delay does
    // not shift the request rhythm.
    if (_getTimeTime >= kRequestInterval) {
        RequestTime();
        _getTimeTime = 0;
    }
}

void ServerTime::RequestTime() {
    // The clock lives as long as the runtime whose frames deliver the answer.
    VeskoFramework::HttpManager::Instance().Get1(
        "tool/time", [this](const std::string& text) { OnAnswer(text); },
        [this](const std::string&) { FallBack(); }, std::nullopt, 1, 0);
}

void ServerTime::OnAnswer(const std::string& text) {
    try {
        const TimeStampData answer = engine::JsonUtility::FromJson<TimeStampData>(text);
        // The transport can succeed while the envelope still refuses, so the code is tested before
        // data is used.
        if (answer.code != 200) return FallBack();
        _nowTime = VeskoFramework::Utility::DateTime::TimeStampToTime(answer.data);
        // Base and count change together; a count left standing would add seconds the new base
        // already contains.
        _fixtime = 0;
        LogFM("DataAnalytics.RequestTime.suc:" + text + " Now:" + _nowTime.ToString("yyyy-MM-dd HH:mm:ss"));
    } catch (const std::exception& e) {
        LogSDK(std::string("RequestTime.error ") + e.what());
        FallBack();
    }
}

void ServerTime::FallBack() {
    _nowTime = engine::DateTime::Now();
    _fixtime = 0;
}

void TimeStampData::Reflect(engine::TypeBuilder<TimeStampData>& t) {
    t.Field("msg", &TimeStampData::msg)
        .Field("code", &TimeStampData::code)
        .Field("data", &TimeStampData::data);
}

}  // namespace VeskoSDK
