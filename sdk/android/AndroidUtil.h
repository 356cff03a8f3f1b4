#pragma once
// The game's calls to the Android host application: static methods of "com.util.JsUtil" and
// "com.util.JniUtil" through the current JavaBridge. Every call is guarded: a Java
// exception (or a host that cannot be reached) is logged with the operation's name and the
// operation's fallback applies; nothing is thrown to the caller. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/TypeInfo.h"
#include "sdk/DataStruct.h"
#include "sdk/android/JavaBridge.h"

namespace VeskoSDK {

class AndroidUtil {
public:
    static AndroidUtil& Instance();
    AndroidUtil();

    static constexpr int32_t ACTION_BANNER_SHOW = 2102;
    static constexpr int32_t ACTION_BANNER_HIDE = 2103;
    // The rewarded video, in both directions.
    static constexpr int32_t ACTION_AD_REWARD = 2200;
    // Receiver codes of the host's login.
    static constexpr int32_t ACTION_LOGIN_SUC = 200;
    static constexpr int32_t ACTION_LOGIN_FAIL = 500;

    // The host's identity record.
    struct HttpHead {
        VESKO_RECORD(HttpHead)
        std::string uuid, channel, umid, device, platform;
        static void Reflect(engine::TypeBuilder<HttpHead>& t);
    };
    // A rectangle of the custom advert's JSON; every member is written.
    struct AdRect {
        VESKO_RECORD(AdRect)
        float width = 0, height = 0, x = 0, y = 0, z = 0;
        static void Reflect(engine::TypeBuilder<AdRect>& t);
    };

    // Pending callbacks of the host login; each is cleared once the receiver has called it.
    std::function<void(const DataStruct::LoginData&)> LoginSuc;
    std::function<void(const std::string&)> LoginFail;

    // The host's class names, bound when the instance is made.
    const std::string _JsUtilClass = JavaHost::JsUtil;
    const std::string _jniUtilClass = JavaHost::JniUtil;

    std::string GetPlatformString();
    // JniUtil.method() as text; empty when the host fails (logged on the framework channel).
    std::string GetStringMethod(const std::string& method);
    std::string GetOpenId();
    std::string GetStringValue2(const std::string& key);
    std::string GetLoginData();
    // Starts the host's login; its answer comes through the receiver to the callbacks.
    void GetLoginData(std::function<void(const DataStruct::LoginData&)> suc,
                      std::function<void(const std::string&)> fail);
    bool GetBoolValue(const std::string& key);
    std::string GetStringValue(const std::string& key);
    // The host's identity; read once it is not empty, then kept. Empty when the host has none.
    std::optional<HttpHead> GetHeader();
    std::string GetUUID();
    void ShowBanner();
    void HideBanner();
    void CallAndroid(int32_t actionCode);
    // Interstitials: `complate(true)` once the host call returns, `complate(false)` when it
    // fails. The level and scene are not the host's business.
    void ShowIntersByFinish(int32_t level, std::function<void(bool)> complate, const std::string& scene);
    void ShowIntersByPause(int32_t level, std::function<void(bool)> complate, const std::string& scene);
    // The rewarded video; its end comes through the receiver. A failing host call runs the
    // platform's RewardAdFail.
    void ShowReward();
    void ShowCustomAd(int32_t sizeX, int32_t sizeY, int32_t posX, int32_t posY);
    // The custom advert's JSON on the current screen; zero sizes and positions take defaults.
    std::string GetCustomJson(int32_t sizeX, int32_t sizeY, int32_t posX, int32_t posY);
    void HideCustomAd();
    void Vibrate(int32_t milliseconds);

private:
    // The host call; a JavaException is logged as "AndroidUtil.<operation> error: ..." and
    // handed back as false.
    bool Guarded(const char* operation, const std::function<void(JavaBridge&)>& call,
                 bool frameworkChannel = false);

    std::optional<HttpHead> _httpHead;
};

}  // namespace VeskoSDK
