/*
 * Carries the game's requests to static Java methods of the host and turns the answers into plain
 * C++ values. Calls pass through Guarded, which finds the current bridge and turns a Java failure
 * into a log line and a false result, leaving the caller's default value in place. Some answers
 * come back directly; logins and rewarded videos are only started here and end later in
 * AndroidReceiver, which uses the callbacks stored in this instance or in the SDK object. The
 * host's identity record is cached after the first good read.
 */
#include "sdk/android/AndroidUtil.h"

#include "engine/core/JsonUtility.h"
#include "engine/core/Reflect.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "framework/utility/UtilityDebug.h"
#include "sdk/AndroidConfig.h"
#include "sdk/VK.h"
#include "sdk/VKSDKBase.h"

namespace VeskoSDK {

namespace {
using VeskoFramework::Utility::Debug::LogErrorFM;
using VeskoFramework::Utility::Debug::LogErrorSDK;
using VeskoFramework::Utility::Debug::LogSDK;

// The JNI type descriptor of a Java string. Signatures are built around it: a method that takes
// and returns a string is "(Ljava/lang/String;)Ljava/lang/String;".
constexpr const char* kString = "Ljava/lang/String;";

// Gives empty text when the value holds something other than a string. It tests the type instead
// of using std::get, whose std::bad_variant_access is not a JavaException and would pass through
// Guarded's catch.
std::string AsText(const JavaValue& v) {
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    return {};
}
}  // namespace

void AndroidUtil::HttpHead::Reflect(engine::TypeBuilder<HttpHead>& t) {
    // These names are the JSON keys that GetHeader reads from the host's text, so they must match
    // what the host writes.
    t.Field("uuid", &HttpHead::uuid)
        .Field("channel", &HttpHead::channel)
        .Field("umid", &HttpHead::umid)
        .Field("device", &HttpHead::device)
        .Field("platform", &HttpHead::platform);
}

void AndroidUtil::AdRect::Reflect(engine::TypeBuilder<AdRect>& t) {
    t.Field("width", &AdRect::width)
        .Field("height", &AdRect::height)
        .Field("x", &AdRect::x)
        .Field("y", &AdRect::y)
        .Field("z", &AdRect::z);
}

AndroidUtil& AndroidUtil::Instance() {
    return engine::Runtime::Current().Singleton<AndroidUtil>();
}

AndroidUtil::AndroidUtil() = default;

// Returns true only if the call ran to its end, so callers set their fallback value beforehand and
// let the lambda overwrite it. The shared pointer keeps the bridge alive during the call. A
// missing host is thrown as a JavaException to share the logging path; other exception types go on
// to the caller.
bool AndroidUtil::Guarded(const char* operation, const std::function<void(JavaBridge&)>& call,
                          bool frameworkChannel) {
    try {
        std::shared_ptr<JavaBridge> bridge = JavaBridge::Current();
        if (!bridge) throw JavaException("NoHost", "no Android host is connected");
        call(*bridge);
        return true;
    } catch (const JavaException& e) {
        const std::string line =
            std::string("AndroidUtil.") + operation + " error: " + e.JavaClass() + ": " + e.what();
        if (frameworkChannel)
            LogErrorFM(line);
        else
            LogErrorSDK(line);
        return false;
    }
}

std::string AndroidUtil::GetPlatformString() {
    return GetStringMethod("getChannel");
}

std::string AndroidUtil::GetStringMethod(const std::string& method) {
    std::string text;
    Guarded(
        "GetStringMethod",
        [&](JavaBridge& b) {
            text = AsText(b.CallStatic(_jniUtilClass, method, std::string("()") + kString, {}));
        },
        true);
    return text;
}

std::string AndroidUtil::GetOpenId() {
    return GetStringValue2("openid");
}

std::string AndroidUtil::GetStringValue2(const std::string& key) {
    std::string text;
    Guarded("GetStringValue2", [&](JavaBridge& b) {
        text = AsText(
            b.CallStatic(_JsUtilClass, "getValue2", std::string("(") + kString + ")" + kString, {key}));
    });
    return text;
}

std::string AndroidUtil::GetLoginData() {
    return GetStringMethod("getLoginData");
}

void AndroidUtil::GetLoginData(std::function<void(const DataStruct::LoginData&)> suc,
                               std::function<void(const std::string&)> fail) {
    // The callbacks are stored before the host is asked, so they are in place whenever its answer
    // arrives. The boolean result is dropped: the outcome comes through AndroidReceiver as code
    // 200 or 500.
    LoginSuc = std::move(suc);
    LoginFail = std::move(fail);
    GetBoolValue("loginData");
}

bool AndroidUtil::GetBoolValue(const std::string& key) {
    bool value = false;
    Guarded("GetBoolValue", [&](JavaBridge& b) {
        // The Java method is called getStringValue here too, but the signature ends in Z, which
        // selects a boolean result. An answer of another type, like a failed call, gives false.
        const JavaValue v =
            b.CallStatic(_jniUtilClass, "getStringValue", std::string("(") + kString + ")Z", {key});
        value = std::holds_alternative<bool>(v) && std::get<bool>(v);
    });
    return value;
}

std::string AndroidUtil::GetStringValue(const std::string& key) {
    std::string text;
    Guarded("GetStringValue", [&](JavaBridge& b) {
        text = AsText(
            b.CallStatic(_JsUtilClass, "getStringValue", std::string("(") + kString + ")" + kString, {key}));
    });
    return text;
}

std::optional<AndroidUtil::HttpHead> AndroidUtil::GetHeader() {
    // Only a parsed header is kept. After a failed call, an empty text or a parse error the cache
    // stays empty, so the next call asks the host again.
    if (_httpHead) return _httpHead;
    std::string text;
    if (!Guarded("GetHeader", [&](JavaBridge& b) {
            text = AsText(b.CallStatic(_JsUtilClass, "getHeader", std::string("()") + kString, {}));
        }))
        return std::nullopt;
    LogSDK("AndroidUtil.GetHeader = " + text);
    if (text.empty()) return std::nullopt;
    try {
        _httpHead = engine::JsonUtility::FromJson<HttpHead>(text);
    } catch (const std::exception& e) {
        LogErrorSDK(std::string("AndroidUtil.GetHeader error: ") + e.what());
        return std::nullopt;
    }
    return _httpHead;
}

std::string AndroidUtil::GetUUID() {
    std::optional<HttpHead> head = GetHeader();
    return head ? head->uuid : std::string();
}

void AndroidUtil::ShowBanner() {
    CallAndroid(ACTION_BANNER_SHOW);
}

void AndroidUtil::HideBanner() {
    CallAndroid(ACTION_BANNER_HIDE);
}

void AndroidUtil::CallAndroid(int32_t actionCode) {
    LogSDK("AndroidUtil.CallAndroid.actionCode = " + std::to_string(actionCode));
    Guarded("CallAndroid",
            [&](JavaBridge& b) { b.CallStatic(_JsUtilClass, "callAndroid", "(I)V", {actionCode}); });
}

void AndroidUtil::ShowIntersByFinish(int32_t, std::function<void(bool)> complate, const std::string&) {
    // The result tells whether the host call returned without a Java exception, not whether the
    // player saw the advert. The signature (ZF)V takes a boolean and a float, here true and the
    // configured IntersTop.
    const bool shown = Guarded("ShowIntersByFinish", [&](JavaBridge& b) {
        b.CallStatic(_JsUtilClass, "showResultAd", "(ZF)V", {true, AndroidConfig::IntersTop()});
    });
    if (complate) complate(shown);
}

void AndroidUtil::ShowIntersByPause(int32_t, std::function<void(bool)> complate, const std::string&) {
    const bool shown = Guarded("ShowIntersByPause", [&](JavaBridge& b) {
        b.CallStatic(_JsUtilClass, "showPauseAd", "(ZF)V", {true, AndroidConfig::IntersTop()});
    });
    if (complate) complate(shown);
}

void AndroidUtil::ShowReward() {
    // The host gets 2200 as the action, and AndroidReceiver expects the same code when the video
    // ends, so the two must stay equal.
    const bool asked = Guarded("ShowReward", [&](JavaBridge& b) {
        b.CallStatic(_JsUtilClass, "callPay", "(I)V", {ACTION_AD_REWARD});
    });
    if (asked) return;
    // No message can be expected for a video the host was never asked to show, so the failure is
    // reported here to keep the game from waiting.
    if (VKSDKBase* sdk = VK::SDK(); sdk && sdk->RewardAdFail) sdk->RewardAdFail();
}

void AndroidUtil::ShowCustomAd(int32_t sizeX, int32_t sizeY, int32_t posX, int32_t posY) {
    const std::string json = GetCustomJson(sizeX, sizeY, posX, posY);
    Guarded("ShowCustomAd", [&](JavaBridge& b) {
        b.CallStatic(_JsUtilClass, "showSpotsAd", std::string("(") + kString + ")V", {json});
    });
}

// Zero means "not given", separately for each of the four values, so a position of exactly 0
// cannot be requested. On a 1080 x 1920 screen with all four zero, nowSize is 600 x 800 and nowPos
// is x = 100 - 540 = -440, y = 960 - 100 = 860. With posX = 50 alone, x is 50 and the rest keep
// their defaults.
std::string AndroidUtil::GetCustomJson(int32_t sizeX, int32_t sizeY, int32_t posX, int32_t posY) {
    const int32_t width = engine::Screen::width();
    const int32_t height = engine::Screen::height();
    // Members not set below stay 0 and are still written, so winSize and nowSize carry a zero
    // position and nowPos a zero size.
    AdRect winSize;
    winSize.width = static_cast<float>(width);
    winSize.height = static_cast<float>(height);
    AdRect nowSize;
    nowSize.width = static_cast<float>(sizeX != 0 ? sizeX : 600);
    nowSize.height = static_cast<float>(sizeY != 0 ? sizeY : 800);
    AdRect nowPos;
    nowPos.x = static_cast<float>(posX != 0 ? posX : 100 - width / 2);
    nowPos.y = static_cast<float>(posY != 0 ? posY : height / 2 - 100);
    // The ordered type keeps the keys in the order they are added; the plain nlohmann::json would
    // sort them by name.
    nlohmann::ordered_json json;
    json["adtype"] = 0;
    json["pageType"] = "OTHER";
    json["winSize"] = engine::JsonUtility::ToJsonValue(winSize);
    json["nowSize"] = engine::JsonUtility::ToJsonValue(nowSize);
    json["nowPos"] = engine::JsonUtility::ToJsonValue(nowPos);
    return json.dump();
}

void AndroidUtil::HideCustomAd() {
    Guarded("HideCustomAd", [&](JavaBridge& b) { b.CallStatic(_JsUtilClass, "closeSpotsAd", "()V", {}); });
}

void AndroidUtil::Vibrate(int32_t milliseconds) {
    Guarded("Vibrate", [&](JavaBridge& b) { b.CallStatic(_JsUtilClass, "Vibrate", "(I)V", {milliseconds}); });
}

}  // namespace VeskoSDK
