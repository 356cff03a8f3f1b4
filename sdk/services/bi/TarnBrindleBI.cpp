/*
 * Collects analytics events as ordered JSON and posts them in signed batches. Init hooks the
 * tracker to the framework's events; the install, login and custom events all pass through Queue,
 * which stamps them, and leave through Flash and Send. The state they share is _eventList: Flash
 * empties it before the request starts, and the failure callback puts the events back. No lock
 * guards it, so callers and HTTP callbacks must run on one thread. The helpers above the class
 * read device facts from Linux and return a fallback text when a source is missing.
 */
#include "sdk/services/bi/TarnBrindleBI.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/DateTime.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/render/RenderSystem.h"
#include "framework/bootstrap/FrameworkEvent.h"
#include "framework/http/HttpManager.h"
#include "framework/utility/UtilityDateTime.h"
#include "framework/utility/UtilityDebug.h"
#include "framework/utility/UtilityEcryption.h"
#include "sdk/SDKEvent.h"
#include "sdk/VKSDKBase.h"
#include "sdk/VKSDKManager.h"

namespace VeskoSDK {
namespace {
using Json = TarnBrindleBI::Json;

// Indent -1 gives a single line, and the replace handler swaps invalid UTF-8 for U+FFFD. The
// default handler would throw on such bytes, which a host name or an event property may contain.
std::string Compact(const Json& j) {
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// For "  ab " first is 2 and the last kept index is 3, so the length is 3 - 2 + 1 = 2. Text of
// whitespace alone returns early, because substr with npos as its start would throw.
std::string Trimmed(std::string s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

std::string FirstLine(const char* file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return Trimmed(line);
}

std::string HostName() {
    // The zeroed array and the length of one byte less keep the name terminated even if
    // gethostname truncates it.
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) return "localhost";
    return name;
}

std::string DeviceModel() {
    const std::string model = FirstLine("/sys/devices/virtual/dmi/id/product_name");
    return model.empty() ? "PC" : model;
}

std::string CpuName() {
    std::ifstream in("/proc/cpuinfo");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("model name", 0) != 0) continue;
        const auto colon = line.find(':');
        if (colon != std::string::npos) return Trimmed(line.substr(colon + 1));
    }
    // Reached when no "model name" line is found, as on some ARM kernels; the machine architecture
    // then stands in for the name.
    struct utsname u {};
    return uname(&u) == 0 ? u.machine : "";
}

std::string MemoryMegabytes() {
    const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || size <= 0) return "0";
    // Widened before the multiplication, so that a 32-bit long cannot overflow: 4194304 pages of
    // 4096 bytes give 16384.
    return std::to_string(static_cast<long long>(pages) * size / (1024 * 1024));
}

// The graphics interface in use: the window's driver, or none on a headless run.
std::string GraphicsInterface() {
    // Looked up, not created: a headless run has no renderer to ask.
    const auto* render = engine::Runtime::Current().FindSingleton<engine::RenderSystem>();
    engine::RenderDriver* driver = render ? render->driver() : nullptr;
    return driver ? driver->name() : "Null";
}

std::string OsVersion() {
    struct utsname u {};
    if (uname(&u) != 0) return "Linux";
    return std::string(u.sysname) + " " + u.release + " " + u.machine;
}

// What the device's connection looks like to a game: any interface up beside loopback
// counts as the local network.
std::string NetworkType() {
    // getifaddrs allocates the list, so the loop ends through its condition rather than a return,
    // and freeifaddrs runs on both outcomes.
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return "";
    bool connected = false;
    for (ifaddrs* a = list; a && !connected; a = a->ifa_next)
        connected = a->ifa_addr && (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING) &&
                    !(a->ifa_flags & IFF_LOOPBACK);
    freeifaddrs(list);
    return connected ? "Wi-Fi" : "No network connection";
}

// "+" and the whole hours of the device's offset from UTC, two digits at least; a
// negative offset keeps its sign after the "+".
std::string TimeZoneText() {
    const engine::DateTime utc = engine::DateTime::UtcNow();
    // Integer division drops part hours toward zero: +5:30 becomes 5 and gives "+05", -3:30
    // becomes -3 and gives "+-03".
    const int64_t hours = (utc.ToLocalTime().Ticks() - utc.Ticks()) / engine::TimeSpan::TicksPerHour;
    const int64_t whole = hours < 0 ? -hours : hours;
    return std::string("+") + (hours < 0 ? "-" : "") + (whole < 10 ? "0" : "") + std::to_string(whole);
}

// The app id as one path segment, whatever it holds.
std::string PathSegment(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The bytes are read as unsigned: isalnum is undefined for negative values, and c >> 4 must
    // stay within 0 to 15 to index hex. A "/" (0x2F) becomes "%2F".
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}
}  // namespace

TarnBrindleBI& TarnBrindleBI::Instance() {
    return engine::Runtime::Current().Singleton<TarnBrindleBI>();
}

TarnBrindleBI::TarnBrindleBI() = default;
// The framework's and the SDK's events outlive the tracker (they were there before it
// subscribed) and run its handlers only while the runtime runs.
TarnBrindleBI::~TarnBrindleBI() = default;

void TarnBrindleBI::Init() {
    // Without this guard a second Init would add the handlers again, and the timer would advance
    // twice per frame. TrackInstall sits outside it because it has its own check.
    if (!subscribed_) {
        subscribed_ = true;
        VeskoFramework::FrameworkEvent::MonoApplicationQuit().Add([this] { Flash(); });
        VeskoFramework::FrameworkEvent::MonoApplicationPause().Add([this](bool pause) {
            if (pause) Flash();
        });
        VeskoFramework::FrameworkEvent::MonoUpdate().Add([this] { Update(); });
        SDKEvent::WeChatHide().Add([this] { Flash(); });
    }
    TrackInstall(1, 1);
}

void TarnBrindleBI::TrackInstall(int32_t level, int32_t episode) {
    if (engine::PlayerPrefs::GetInt(kInstallKey, 0) == 1) return;
    const std::string graphics = GraphicsInterface();
    // Relies on the exact "Null" that GraphicsInterface returns when there is no renderer or no
    // driver.
    const bool headless = graphics == "Null";
    Json props = Json::object();
    props["$device_name"] = HostName();
    props["$device_model"] = DeviceModel();
    props["$cpu_type"] = CpuName();
    props["$memory"] = MemoryMegabytes();
    props["$gpu_name"] = headless ? "Null Device" : graphics;
    props["$gpu_memory"] = "0";
    props["$gpu_type"] = graphics;
    props["$gpu_version"] = headless ? "NULL 1.0" : graphics + " 3.3";
    props["$screen_width"] = std::to_string(engine::Screen::width());
    props["$screen_height"] = std::to_string(engine::Screen::height());
    Queue(UpDataType::install, &props, level, episode);
    Flash();
    // Set once the batch is handed over, without waiting for the answer. If the request fails, the
    // install event is back in the in-memory queue and is not built again.
    engine::PlayerPrefs::SetInt(kInstallKey, 1);
}

void TarnBrindleBI::TrackLogin(const std::string& systemLanguage, int32_t level, int32_t episode) {
    Json props = Json::object();
    props["$os"] = "Linux";
    props["$os_version"] = OsVersion();
    props["$language"] = systemLanguage;
    props["$sys_language"] = engine::SystemLanguageName(engine::Application::systemLanguage());
    Queue(UpDataType::login, &props, level, episode);
    Flash();
}

void TarnBrindleBI::SendEvent(const std::string& action, const Props& props, int32_t level, int32_t episode) {
    Json p = Json::object();
    for (const auto& [name, value] : props) p[name] = value;
    Queue(action, &p, level, episode);
}

void TarnBrindleBI::SendEvent(const std::string& action, int32_t level, int32_t episode) {
    Queue(action, nullptr, level, episode);
}

// Network type and time are read here, when the event happens, so events of one batch can differ
// in both.
void TarnBrindleBI::Queue(const std::string& action, const Json* props, int32_t level, int32_t episode) {
    Json event = Json::object();
    event["$action"] = action;
    event["$time"] = VeskoFramework::Utility::DateTime::GetTimeStamp();
    // Runs from 1 to 999999, then continues with 0.
    event["$seq"] = _seq % 1000000;
    ++_seq;
    event["$network_type"] = NetworkType();
    event["$app_version"] = engine::Application::version();
    event["$conf_version"] = 0;
    if (props) event["$props"] = *props;
    // Just -1 leaves the member out; a level or episode of 0 is still written.
    if (level != -1) event["level"] = level;
    if (episode != -1) event["episode"] = episode;
    _eventList.push_back(std::move(event));
    // Compared with >= because a failed batch returns its events without a size check, so the
    // queue may already hold more than the limit.
    if (static_cast<int>(_eventList.size()) >= _maxDataCount) Flash();
}

void TarnBrindleBI::Flash() {
    if (_eventList.empty()) return;
    std::vector<Json> batch = std::move(_eventList);
    // A moved-from vector is valid but its content is unspecified; clear makes the queue surely
    // empty before Send can lead to new entries.
    _eventList.clear();
    Send(std::move(batch));
}

std::string TarnBrindleBI::BatchBody(const std::vector<Json>& events) {
    VKSDKBase* sdk = VKSDKManager::Instance().GetSDK();
    Json body = Json::object();
    body["$uid"] = sdk ? sdk->GetOpenId() : std::string();
    body["$client"] = HostName();
    body["$timezone"] = TimeZoneText();
    body["$events"] = Json::array();
    // Copied, not moved: Send still needs the events in case the request fails.
    for (const Json& e : events) body["$events"].push_back(e);
    return Compact(body);
}

// The hash covers the exact bytes of the body, so Send signs and posts the same string.
// Serialising again could change the timezone or the user id and break the match.
std::string TarnBrindleBI::Sign(const std::string& body, const std::string& key) {
    return VeskoFramework::Utility::Ecryption::MD5HashString(body + key);
}

void TarnBrindleBI::Send(std::vector<Json> batch) {
    const std::string body = BatchBody(batch);
    VeskoFramework::HttpHeader header;
    header["Content-Type"] = "application/json";
    header["sign"] = Sign(body, APPKey());
    const std::string url = APIURL() + "/v1/track/" + PathSegment(APPID());
    // The tracker lives as long as the runtime whose frames deliver the answer.
    VeskoFramework::HttpManager::Instance().Post4(
        url, body,
        [](const std::string& text) {
            VeskoFramework::Utility::Debug::Log("TarnBrindleBI.Send.suc " + text);
        },
        [this, batch = std::move(batch)](const std::string&) mutable {
            // Behind whatever was queued meanwhile: it goes out with a later send.
            for (Json& e : batch) _eventList.push_back(std::move(e));
        },
        std::move(header), kAttempts, 0);
}

void TarnBrindleBI::Update() {
    // Running time: a game that stops its own clock still reports.
    _curTime += engine::Time::unscaledDeltaTime();
    // Sends triggered by the queue size or by Flash do not reset this clock. Time beyond the
    // interval is dropped, so the next one counts from this frame.
    if (_curTime >= static_cast<float>(_reportInterval)) {
        Flash();
        _curTime = 0;
    }
}

}  // namespace VeskoSDK
