#include "sdk/ios/iOSSdkLink.h"

#include "engine/core/JsonUtility.h"
#include "sdk/SDKEvent.h"
#include "sdk/VK.h"
#include "sdk/VKSDKBase.h"

namespace VeskoSDK {

VeskoFramework::iOSReceiver::SdkLink MakeiOSSdkLink() {
    VeskoFramework::iOSReceiver::SdkLink link;
    link.rewardComplete = [](bool success) {
        bool rewarded = success;
        if (VKSDKBase* sdk = VK::SDK()) {
            sdk->IsRewardSuc = success;
            if (success && sdk->RewardAdSuc) sdk->RewardAdSuc();
            if (!success && sdk->RewardAdFail) sdk->RewardAdFail();
            rewarded = sdk->IsRewardSuc;
        }
        if (!SDKEvent::RewardClose().IsNull()) SDKEvent::RewardClose().Invoke(rewarded);
    };
    link.loginFail = [](const std::string& message) {
        if (VKSDKBase* sdk = VK::SDK(); sdk && sdk->LoginFail) sdk->LoginFail(message);
    };
    link.loginData = [](const std::string& text) {
        const DataStruct::LoginData data = engine::JsonUtility::FromJson<DataStruct::LoginData>(text);
        VKSDKBase* sdk = VK::SDK();
        if (sdk) {
            sdk->SetLoginData(data);
            if (sdk->LoginSuc) sdk->LoginSuc();
        }
        if (!SDKEvent::GetOnlineDataSuc().IsNull()) SDKEvent::GetOnlineDataSuc().Invoke(data);
    };
    return link;
}

}  // namespace VeskoSDK
