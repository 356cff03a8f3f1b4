/*
 * Answers the SDK's platform calls from two sources: fixed settings in AndroidConfig and live
 * values or actions from AndroidUtil. Most advert and vibration calls run the base class version
 * first and then the host's. Login data is parsed from one JSON string, kept in _loginData, and
 * then announced to the caller and to SDKEvent listeners, in that order.
 */
#include "sdk/VKAndroid.h"

#include <exception>

#include "engine/core/Guard.h"
#include "engine/core/JsonUtility.h"
#include "engine/core/Reflect.h"
#include "framework/utility/UtilityDebug.h"
#include "sdk/AndroidConfig.h"
#include "sdk/SDKEvent.h"
#include "sdk/android/AndroidReceiver.h"
#include "sdk/android/AndroidSaveToAlbum.h"
#include "sdk/android/AndroidUtil.h"

namespace VeskoSDK {

using VeskoFramework::Utility::Debug::LogSDK;

VESKO_REGISTER(VKAndroid);

void VKAndroid::Init() {
    VKSDKBase::Init();
    // Find makes a repeated Init harmless: the receiver object is created only when none of that
    // name is found, so there is one target for the host's answers.
    if (engine::GameObject::Find("androidReceiverObj")) return;
    engine::GameObject* receiver = engine::GameObject::Create("androidReceiverObj");
    receiver->AddComponent<AndroidReceiver>();
}

std::string VKAndroid::GetUMID() {
    return AndroidConfig::UMID();
}

std::string VKAndroid::GetUUID() {
    return AndroidUtil::Instance().GetUUID();
}

std::string VKAndroid::GetPlatformString() {
    return AndroidUtil::Instance().GetPlatformString();
}

std::string VKAndroid::GetPlatform() {
    return AndroidConfig::Platform();
}

std::string VKAndroid::GetOpenId() {
    return AndroidUtil::Instance().GetOpenId();
}

int32_t VKAndroid::GetGameVersion() {
    return AndroidConfig::GameVersion();
}

// Both sides must agree. A false setting decides alone, and the base class is then not asked;
// IsRealName works the same way.
bool VKAndroid::IsPrivacy() {
    return AndroidConfig::IsPrivacy() && VKSDKBase::IsPrivacy();
}

bool VKAndroid::IsRealName() {
    return AndroidConfig::IsRealName() && VKSDKBase::IsRealName();
}

// Three checks come before success: text that is present, text that parses, and code 200 with
// data. Each failure runs at most one fail call and returns, leaving _loginData as it was.
void VKAndroid::GetOnLineData(Action suc, Fail fail) {
    const std::string s = AndroidUtil::Instance().GetLoginData();
    if (s.empty()) {
        if (fail)
            engine::Guard("VKAndroid.GetOnLineData fail callback",
                          [&] { fail("AndroidUtil.GetLoginData == null"); });
        return;
    }
    LogSDK("VKAndroid.GetOnLineData.loginStr" + s);
    DataStruct::LoginRepon answer;
    try {
        answer = engine::JsonUtility::FromJson<DataStruct::LoginRepon>(s);
    } catch (const std::exception& e) {
        const std::string message = e.what();
        LogSDK("GetOnLineData" + message);
        if (fail) engine::Guard("VKAndroid.GetOnLineData fail callback", [&] { fail(message); });
        return;
    }
    // A success without a configuration brings nothing to keep: it fails as a refusal does.
    if (answer.code != 200 || !answer.data) {
        // The caller gets the whole raw answer here, while a parse error above passes the
        // exception's message.
        if (fail) engine::Guard("VKAndroid.GetOnLineData fail callback", [&] { fail(s); });
        return;
    }
    // Stored before GetOnLineDataSuc so that the success callback can already read it.
    _loginData = *answer.data;
    GetOnLineDataSuc(suc, fail);
    // Listeners receive a copy, so one that changes _loginData does not alter what the others see.
    const DataStruct::LoginData data = *_loginData;
    if (!SDKEvent::GetOnlineDataSuc().IsNull())
        engine::Guard("SDKEvent.GetOnlineDataSuc", [&] { SDKEvent::GetOnlineDataSuc().Invoke(data); });
}

void VKAndroid::ShowBanner(const engine::Rect& rect) {
    VKSDKBase::ShowBanner(rect);
    AndroidUtil::Instance().ShowBanner();
}

void VKAndroid::HideBanner() {
    VKSDKBase::HideBanner();
    AndroidUtil::Instance().HideBanner();
}

// The base gets a copy of the callback and the host call takes the original, so the move has to
// stay last. Level 0 is passed because this entry has no level of its own.
void VKAndroid::ShowInters(Complete complate, const std::string& scene) {
    VKSDKBase::ShowInters(complate, scene);
    AndroidUtil::Instance().ShowIntersByFinish(0, std::move(complate), scene);
}

void VKAndroid::ShowIntersByFinish(int32_t level, Complete complate, const std::string& scene) {
    VKSDKBase::ShowIntersByFinish(level, complate, scene);
    AndroidUtil::Instance().ShowIntersByFinish(level, std::move(complate), scene);
}

void VKAndroid::ShowIntersByPause(int32_t level, Complete complate, const std::string& scene) {
    VKSDKBase::ShowIntersByPause(level, complate, scene);
    AndroidUtil::Instance().ShowIntersByPause(level, std::move(complate), scene);
}

// The callbacks are parked in members, and the flag cleared, before the host is called, so an
// answer finds the state of this request. A second request replaces the callbacks of the first.
void VKAndroid::ShowReward(const std::string&, Action suc, Action fail) {
    IsRewardSuc = false;
    RewardAdSuc = std::move(suc);
    RewardAdFail = std::move(fail);
    AndroidUtil::Instance().ShowReward();
}

void VKAndroid::ShowCustomAd(int32_t sizeX, int32_t sizeY, int32_t posX, int32_t posY) {
    VKSDKBase::ShowCustomAd(sizeX, sizeY, posX, posY);
    AndroidUtil::Instance().ShowCustomAd(sizeX, sizeY, posX, posY);
}

void VKAndroid::HideCustomAd() {
    VKSDKBase::HideCustomAd();
    AndroidUtil::Instance().HideCustomAd();
}

void VKAndroid::VibrateShort() {
    VKSDKBase::VibrateShort();
    AndroidUtil::Instance().Vibrate(50);
}

void VKAndroid::VibrateLong() {
    VKSDKBase::VibrateLong();
    AndroidUtil::Instance().Vibrate(80);
}

int32_t VKAndroid::GetAge() {
    const DataStruct::GameConfig* config = GetGameConfig();
    // A missing configuration gives the same 16 as an unlisted code, such as isAgeApp 3, so
    // callers can't tell the two apart.
    if (!config) return 16;
    switch (config->isAgeApp) {
        case 1:
            return 8;
        case 2:
            return 12;
        case 5:
            return 7;
        case 100:
            return 0;
        default:
            return 16;
    }
}

void VKAndroid::SaveImageToAlbum(std::shared_ptr<engine::Texture2D> texture, Action suc, Fail fail) {
    AndroidSaveToAlbum::GetInstance().SaveImageToAlbum(std::move(texture), std::move(suc), std::move(fail));
}

}  // namespace VeskoSDK
