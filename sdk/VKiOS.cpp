/*
 * Answers the platform calls of VKSDKBase on iOS. Identity and settings are read from VKiOSConfig
 * at each call; the UUID, vibration and album saves go to the iOSUtil instance; the advert calls
 * show nothing. Where an override builds on the base behaviour, the VKSDKBase version runs first,
 * so the base has done its part before the device call or the advert answer.
 */
#include "sdk/VKiOS.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "framework/ios/iOSReceiver.h"
#include "framework/ios/iOSUtil.h"
#include "framework/utility/UtilityDebug.h"
#include "sdk/VKiOSConfig.h"

namespace VeskoSDK {

VESKO_REGISTER(VKiOS);

void VKiOS::Init() {
    VKSDKBase::Init();
    // The lookup by name keeps a repeated Init from creating a second receiver while the first
    // still exists.
    if (!engine::GameObject::Find("iOSReceiverObj")) {
        engine::GameObject* receiver = engine::GameObject::Create("iOSReceiverObj");
        receiver->AddComponent<VeskoFramework::iOSReceiver>();
    }
    VeskoFramework::Utility::Debug::LogFM("VKiOS.Init");
}

std::string VKiOS::GetUMID() {
    return VKiOSConfig::UMID();
}
int32_t VKiOS::GetGameVersion() {
    return VKiOSConfig::GameVersion();
}
std::string VKiOS::GetPlatformString() {
    return VKiOSConfig::PlatformString();
}
std::string VKiOS::GetPlatform() {
    return VKiOSConfig::Platform();
}
int32_t VKiOS::GetRuntimePlatform() {
    return 8;
}
std::string VKiOS::GetUUID() {
    return VeskoFramework::iOSUtil::Instance().GetUUID();
}
bool VKiOS::IsUseOnlineData() {
    return VKiOSConfig::NeedOnlineData();
}
bool VKiOS::IsArchive() {
    return VKiOSConfig::IsArchieve();
}

void VKiOS::GetOnLineData(Action suc, Fail fail) {
    LoginSuc = std::move(suc);
    LoginFail = std::move(fail);
}

// Succeeds at once: suc runs before this call returns, and the failure callback is ignored.
void VKiOS::GetOnLineDataSuc(Action suc, Fail) {
    VeskoFramework::Utility::Debug::LogSDK("SDK.GetOnLineDataSuc");
    if (suc) suc();
}

void VKiOS::ShowBanner(const engine::Rect&) {}
void VKiOS::HideBanner() {}
void VKiOS::ShowInters(Complete, const std::string&) {}
void VKiOS::ShowIntersByPause(int32_t, Complete, const std::string&) {}

void VKiOS::ShowIntersByFinish(int32_t level, Complete complate, const std::string& scene) {
    VKSDKBase::ShowIntersByFinish(level, complate, scene);
    if (complate) complate(false);
}

void VKiOS::ShowReward(const std::string& scene, Action suc, Action fail) {
    VKSDKBase::ShowReward(scene, std::move(suc), std::move(fail));
    // The fail parameter was moved into the base call and can no longer be used, so the answer
    // goes through the RewardAdFail field.
    if (RewardAdFail) RewardAdFail();
}

bool VKiOS::IsLoadReward() {
    return false;
}

void VKiOS::VibrateShort() {
    VKSDKBase::VibrateShort();
    VeskoFramework::iOSUtil::Instance().VibrateShort();
}

void VKiOS::VibrateLong() {
    VKSDKBase::VibrateLong();
    VeskoFramework::iOSUtil::Instance().VibrateLong();
}

void VKiOS::SaveImageToAlbum(std::shared_ptr<engine::Texture2D> texture, Action suc, Fail fail) {
    // The base is handed copies. Moving is left to the last call, since moving here would leave
    // iOSUtil with an emptied texture and callbacks.
    VKSDKBase::SaveImageToAlbum(texture, suc, fail);
    VeskoFramework::iOSUtil::Instance().SaveImageToAlbum(std::move(texture), std::move(suc), std::move(fail));
}

}  // namespace VeskoSDK
