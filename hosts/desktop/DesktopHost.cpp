#include "hosts/desktop/DesktopHost.h"

#include <curl/curl.h>

#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "framework/bootstrap/FrameworkConfig.h"

namespace hosts {

using VeskoSDK::JavaException;
using VeskoSDK::JavaObject;
using VeskoSDK::JavaRef;
using VeskoSDK::JavaValue;
namespace JavaHost = VeskoSDK::JavaHost;

namespace {

constexpr const char* kString = "Ljava/lang/String;";
constexpr const char* kReceiver = "androidReceiverObj";
constexpr const char* kReceiverMethod = "ReceiverResult";
constexpr const char* kStoragePermission = "android.permission.WRITE_EXTERNAL_STORAGE";

// The argument as the signature types it; a caller that passes another type gets what a
// JVM would throw.
template <class T>
const T& Arg(const std::vector<JavaValue>& args, size_t i) {
    if (i >= args.size() || !std::holds_alternative<T>(args[i]))
        throw JavaException("java.lang.IllegalArgumentException",
                            "argument " + std::to_string(i) + " does not match the signature");
    return std::get<T>(args[i]);
}

size_t CurlWrite(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// The host's own login, as its SDK makes it: the answer text, or empty text when the
// server cannot be reached or does not answer 200.
std::string RunLogin(const DesktopHost::LoginRequest& request) {
    CURL* curl = curl_easy_init();
    if (!curl) return {};
    std::string body;
    curl_slist* headers = nullptr;
    for (const std::string& h : request.headers) headers = curl_slist_append(headers, h.c_str());
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CurlWrite);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 5000L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    long status = 0;
    const CURLcode rc = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (rc != CURLE_OK || status != 200) return {};
    return body;
}

// The receiver message of a finished host login: 200 with the login data, or 500.
std::string LoginMessage(const std::string& answer) {
    nlohmann::ordered_json message;
    try {
        nlohmann::json parsed = nlohmann::json::parse(answer);
        if (parsed.value("code", 0) == 200 && parsed.contains("data") && parsed["data"].is_object()) {
            message["code"] = 200;
            message["logindata"] = parsed["data"];
            return message.dump();
        }
    } catch (const nlohmann::json::exception&) {
    }
    message["code"] = 500;
    return message.dump();
}

}  // namespace

class DesktopHost::Vibrator : public JavaObject {};

class DesktopHost::Activity : public JavaObject {
public:
    std::shared_ptr<Vibrator> vibrator = std::make_shared<Vibrator>();
};

DesktopHost::DesktopHost(Settings settings)
    : settings_(std::move(settings)),
      display_(std::make_shared<DelayedAdvertDisplay>()),
      activity_(std::make_shared<Activity>()) {}

void DesktopHost::SetAdvertDisplay(std::shared_ptr<HostAdvertDisplay> display) {
    display_ = display ? std::move(display) : std::make_shared<DelayedAdvertDisplay>();
}

void DesktopHost::Record(std::string line) {
    std::lock_guard lock(recordMutex_);
    // A long session vibrates at every shot: only the latest calls are kept.
    if (record_.size() >= kRecordLimit) record_.erase(record_.begin());
    record_.push_back(std::move(line));
}

std::vector<std::string> DesktopHost::TakeRecord() {
    std::lock_guard lock(recordMutex_);
    return std::exchange(record_, {});
}

std::string DesktopHost::Setting(const std::string& key) const {
    auto it = choices_.find(key);
    return it == choices_.end() ? std::string() : it->second;
}

std::string DesktopHost::DeviceId() {
    if (!deviceId_.empty()) return deviceId_;
    const std::filesystem::path file =
        settings_.dataDir.empty() ? std::filesystem::path() : settings_.dataDir / "android-host-device-id";
    if (!file.empty()) {
        std::ifstream in(file);
        std::string stored;
        if (in >> stored && stored.size() == 32) return deviceId_ = stored;
    }
    std::random_device seed;
    std::mt19937_64 random(seed());
    const char* hex = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 32; ++i) id += hex[random() % 16];
    if (!file.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(settings_.dataDir, ec);
        std::ofstream(file) << id;
    }
    return deviceId_ = id;
}

std::string DesktopHost::HeaderJson() {
    nlohmann::ordered_json header;
    header["uuid"] = DeviceId();
    header["channel"] = settings_.channel;
    header["umid"] = settings_.umid;
    header["device"] = "desktop";
    header["platform"] = settings_.platform;
    return header.dump();
}

std::string DesktopHost::ServerUrl() const {
    return settings_.serverUrl.empty() ? VeskoFramework::FrameworkConfig::BaseUrl() : settings_.serverUrl;
}

DesktopHost::LoginRequest DesktopHost::MakeLogin() {
    return {
        ServerUrl() + "mini/login/login?dataVersion=0&gameVersion=" + std::to_string(settings_.gameVersion) +
            "&newArchiveVersion=1",
        {"Content-Type: application/json", "channel: " + settings_.channel, "platform: " + settings_.platform,
         "umid: " + settings_.umid, "uuid: " + DeviceId(), "openid: " + DeviceId()}};
}

std::string DesktopHost::Login() {
    return RunLogin(MakeLogin());
}

JavaValue DesktopHost::CallStatic(std::string_view className, std::string_view method,
                                  std::string_view signature, const std::vector<JavaValue>& args) {
    const std::string name(method);
    if (className == JavaHost::JsUtil || className == JavaHost::JniUtil) {
        const std::string throwing = "," + Setting("throw") + ",";
        if (throwing.find("," + name + ",") != std::string::npos)
            throw JavaException("java.lang.IllegalStateException", "host failure in " + name);
        return className == JavaHost::JsUtil ? JsUtil(method, signature, args)
                                             : JniUtil(method, signature, args);
    }
    if (className == JavaHost::HostSettings) {
        if (method == "set" && signature == "(Ljava/lang/String;Ljava/lang/String;)V") {
            const std::string& key = Arg<std::string>(args, 0);
            const std::string& value = Arg<std::string>(args, 1);
            // The host's set-up is chosen the same way as its answers, as for the Java host.
            if (key == "server") settings_.serverUrl = value;
            if (key == "channel") settings_.channel = value;
            if (key == "dataDir") {
                settings_.dataDir = value;
                deviceId_.clear();
            }
            choices_[key] = value;
            return {};
        }
        if (method == "takeRecord" && signature == "()Ljava/lang/String;") {
            std::string text;
            for (const std::string& line : TakeRecord()) text += line + "\n";
            return text;
        }
    }
    if (className == JavaHost::MediaScanner && method == "scanFile" &&
        signature ==
            "(Landroid/content/Context;[Ljava/lang/String;[Ljava/lang/String;"
            "Landroid/media/MediaScannerConnection$OnScanCompletedListener;)V") {
        for (const std::string& path : Arg<std::vector<std::string>>(args, 1)) Record("scanFile " + path);
        return {};
    }
    throw JavaException("java.lang.NoSuchMethodError",
                        std::string(className) + "." + name + std::string(signature));
}

JavaValue DesktopHost::JsUtil(std::string_view method, std::string_view signature,
                              const std::vector<JavaValue>& args) {
    const std::string sig(signature);
    if (method == "getValue2" && sig == std::string("(") + kString + ")" + kString) {
        const std::string& key = Arg<std::string>(args, 0);
        return key == "openid" ? DeviceId() : std::string();
    }
    if (method == "getHeader" && sig == std::string("()") + kString)
        return Setting("header") == "empty" ? std::string() : HeaderJson();
    if (method == "getStringValue" && sig == std::string("(") + kString + ")" + kString)
        return Setting("value." + Arg<std::string>(args, 0));
    if (method == "callAndroid" && sig == "(I)V") {
        const int32_t code = Arg<int32_t>(args, 0);
        Record("callAndroid " + std::to_string(code));
        if (code == 2102) display_->ShowBanner();
        if (code == 2103) display_->HideBanner();
        return {};
    }
    if ((method == "showResultAd" || method == "showPauseAd") && sig == "(ZF)V") {
        std::ostringstream line;
        line << method << ' ' << (Arg<bool>(args, 0) ? "true" : "false") << ' ' << Arg<float>(args, 1);
        Record(line.str());
        display_->ShowInterstitial(method == "showPauseAd", nullptr);
        return {};
    }
    if (method == "callPay" && sig == "(I)V") {
        const int32_t code = Arg<int32_t>(args, 0);
        Record("callPay " + std::to_string(code));
        const bool closedEarly = Setting("reward") == "closed";
        display_->ShowRewarded([code, closedEarly](bool watched) {
            nlohmann::ordered_json message;
            message["code"] = code;
            message["flag"] = watched && !closedEarly ? 1 : 0;
            DeliverMessage(kReceiver, kReceiverMethod, message.dump());
        });
        return {};
    }
    if (method == "showSpotsAd" && sig == std::string("(") + kString + ")V") {
        Record("showSpotsAd " + Arg<std::string>(args, 0));
        return {};
    }
    if (method == "closeSpotsAd" && sig == "()V") {
        Record("closeSpotsAd");
        return {};
    }
    if (method == "Vibrate" && sig == "(I)V") {
        Record("Vibrate " + std::to_string(Arg<int32_t>(args, 0)));
        return {};
    }
    throw JavaException("java.lang.NoSuchMethodError",
                        std::string(JavaHost::JsUtil) + "." + std::string(method) + sig);
}

JavaValue DesktopHost::JniUtil(std::string_view method, std::string_view signature,
                               const std::vector<JavaValue>& args) {
    const std::string sig(signature);
    if (method == "getChannel" && sig == std::string("()") + kString) return settings_.channel;
    if (method == "getLoginData" && sig == std::string("()") + kString)
        return Setting("loginData") == "empty" ? std::string() : Login();
    if (method == "getStringValue" && sig == std::string("(") + kString + ")Z") {
        if (Arg<std::string>(args, 0) != "loginData") return false;
        // The host's login answers later, from its own thread, as the Android host's does.
        const bool refuse = Setting("login") == "fail";
        LoginRequest request = MakeLogin();
        std::thread([request = std::move(request), refuse] {
            const std::string answer = refuse ? std::string() : RunLogin(request);
            DeliverMessage(kReceiver, kReceiverMethod, LoginMessage(answer));
        }).detach();
        return true;
    }
    throw JavaException("java.lang.NoSuchMethodError",
                        std::string(JavaHost::JniUtil) + "." + std::string(method) + sig);
}

JavaValue DesktopHost::GetStaticField(std::string_view className, std::string_view field,
                                      std::string_view signature) {
    if (className == JavaHost::Player && field == "currentActivity" && signature == "Landroid/app/Activity;")
        return JavaRef(activity_);
    throw JavaException("java.lang.NoSuchFieldError", std::string(className) + "." + std::string(field));
}

JavaValue DesktopHost::Call(const JavaRef& target, std::string_view method, std::string_view signature,
                            const std::vector<JavaValue>& args) {
    if (!target)
        throw JavaException("java.lang.NullPointerException", "call of " + std::string(method) + " on null");
    if (auto* activity = dynamic_cast<Activity*>(target.get())) {
        if (method == "getSystemService" && signature == "(Ljava/lang/String;)Ljava/lang/Object;")
            return Arg<std::string>(args, 0) == "vibrator" ? JavaRef(activity->vibrator) : JavaRef();
        if (method == "checkSelfPermission" && signature == "(Ljava/lang/String;)I")
            return int32_t{Arg<std::string>(args, 0) == kStoragePermission &&
                                   Setting("storagePermission") == "denied"
                               ? -1
                               : 0};
        if (method == "requestPermissions" && signature == "([Ljava/lang/String;I)V") {
            for (const std::string& p : Arg<std::vector<std::string>>(args, 0))
                Record("requestPermissions " + p);
            return {};
        }
    }
    if (dynamic_cast<Vibrator*>(target.get()) && method == "vibrate" && signature == "(J)V") {
        Record("vibrator.vibrate " + std::to_string(Arg<int64_t>(args, 0)));
        return {};
    }
    throw JavaException("java.lang.NoSuchMethodError", std::string(method) + std::string(signature));
}

}  // namespace hosts
