/*
 * Turns JSON messages from the Android host into calls on whoever is waiting for them.
 * ReceiverResult parses the text into ReceiverData and picks a handler by its code. Login answers
 * go to the callbacks pending in AndroidUtil, so those must be set before the host is asked; video
 * answers go to the reward callbacks of the current SDK object and then to the RewardClose event.
 */
#include "sdk/android/AndroidReceiver.h"

#include <exception>

#include "engine/core/GameObject.h"
#include "engine/core/JsonUtility.h"
#include "engine/core/Reflect.h"
#include "framework/utility/UtilityDebug.h"
#include "sdk/SDKEvent.h"
#include "sdk/VK.h"
#include "sdk/VKSDKBase.h"
#include "sdk/android/AndroidUtil.h"

namespace VeskoSDK {

using VeskoFramework::Utility::Debug::LogSDK;

VESKO_REGISTER(AndroidReceiver);

void AndroidReceiver::Reflect(engine::TypeBuilder<AndroidReceiver>& t) {
    // The host calls the method by this text, so it must stay equal to the name the host sends,
    // even if the C++ method is renamed.
    t.Method("ReceiverResult", &AndroidReceiver::ReceiverResult);
}

void AndroidReceiver::ReceiverData::Reflect(engine::TypeBuilder<ReceiverData>& t) {
    t.Field("code", &ReceiverData::code)
        .Field("flag", &ReceiverData::flag)
        .Field("logindata", &ReceiverData::logindata);
}

void AndroidReceiver::Awake() {
    engine::DontDestroyOnLoad(gameObject());
}

void AndroidReceiver::ReceiverResult(const std::string& json) {
    LogSDK("AndroidReceiver.ReceiverResult.json = " + json);
    // The handlers run inside the try too, so a std::exception thrown by a game callback is logged
    // like a parse error and goes no further.
    try {
        const ReceiverData data = engine::JsonUtility::FromJson<ReceiverData>(json);
        switch (data.code) {
            case AndroidUtil::ACTION_AD_REWARD:
                OnRewardCallback(data);
                break;
            case AndroidUtil::ACTION_LOGIN_SUC:
                OnLoginSuc(data);
                break;
            case AndroidUtil::ACTION_LOGIN_FAIL:
                OnLoginFail(data);
                break;
            default:
                break;
        }
    } catch (const std::exception& e) {
        LogSDK(std::string("AndroidReceiver.ReceiverResult.error = ") + e.what());
    }
}

void AndroidReceiver::OnRewardCallback(const ReceiverData& data) {
    // Flag 1 alone grants the reward: code 2200 with flag 0, or with the default -1, takes the
    // failure path.
    bool rewarded = data.flag == 1;
    if (VKSDKBase* sdk = VK::SDK()) {
        sdk->IsRewardSuc = rewarded;
        // The callbacks are the advert service's wrappers, which take one answer per video.
        if (rewarded && sdk->RewardAdSuc) sdk->RewardAdSuc();
        if (!rewarded && sdk->RewardAdFail) sdk->RewardAdFail();
        // Read again because a callback may have changed IsRewardSuc, so the event carries the
        // final value. Without an SDK object it carries the result of the flag.
        rewarded = sdk->IsRewardSuc;
    }
    if (!SDKEvent::RewardClose().IsNull()) SDKEvent::RewardClose().Invoke(rewarded);
}

void AndroidReceiver::OnLoginSuc(const ReceiverData& data) {
    AndroidUtil& util = AndroidUtil::Instance();
    if (data.logindata) {
        // Taken out and cleared before it runs, so a callback that starts another login can store
        // a new LoginSuc without having it wiped afterwards.
        auto suc = std::move(util.LoginSuc);
        util.LoginSuc = nullptr;
        if (suc) suc(*data.logindata);
        return;
    }
    // A success code without login data counts as a failed login.
    auto fail = std::move(util.LoginFail);
    util.LoginFail = nullptr;
    if (fail) fail("ReceiverData.logindata = null");
}

void AndroidReceiver::OnLoginFail(const ReceiverData&) {
    AndroidUtil& util = AndroidUtil::Instance();
    auto fail = std::move(util.LoginFail);
    util.LoginFail = nullptr;
    if (fail) fail("AndroidReceiver.OnLoginFail");
}

}  // namespace VeskoSDK
