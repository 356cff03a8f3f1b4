/*
 * Answers the game's iOS calls without a host: nothing is shown, vibrated or saved, and queries
 * return false or an empty text. Where a callback is called at all, it is the negative one, and it
 * runs before the method returns.
 */
#include "framework/ios/iOSUtil.h"

#include "engine/core/Runtime.h"
#include "framework/utility/UtilityDebug.h"

namespace VeskoFramework {

using Utility::Debug::LogFM;

iOSUtil& iOSUtil::Instance() {
    return engine::Runtime::Current().Singleton<iOSUtil>();
}

void iOSUtil::ShowBanner() {
    LogFM("iOSUtil.ShowBanner");
}

void iOSUtil::HideBanner() {
    LogFM("iOSUtil.HideBanner");
}

void iOSUtil::ShowInters(std::function<void(bool)>, const std::string&) {
    LogFM("iOSUtil.ShowInters");
}

void iOSUtil::ShowIntersByPause(int, std::function<void(bool)> complate, const std::string&) {
    LogFM("iOSUtil.ShowIntersByPause");
    // Reports false at once, so a caller that waits for the end of the pause ad can go on.
    if (complate) complate(false);
}

// Leaves its callback uncalled, unlike ShowIntersByPause, so callers must not wait for it.
void iOSUtil::ShowIntersByFinish(int, std::function<void(bool)>, const std::string&) {
    LogFM("iOSUtil.ShowIntersByFinish");
}

void iOSUtil::ShowReward(const std::string&, Action rewardAdFail) {
    LogFM("iOSUtil.ShowReward");
    // Runs inside the call, so the caller's own state must be ready before it asks for the ad.
    if (rewardAdFail) rewardAdFail();
}

bool iOSUtil::IsLoadReward() {
    LogFM("iOSUtil.IsLoadReward");
    return false;
}

std::string iOSUtil::GetOnLineData() {
    LogFM("iOSUtil.GetOnLineData");
    return {};
}

std::string iOSUtil::GetUUID() {
    LogFM("iOSUtil.GetUUID");
    return {};
}

std::string iOSUtil::GetHeader() {
    LogFM("iOSUtil.GetHeader");
    return {};
}

void iOSUtil::ShowRate() {
    LogFM("iOSUtil.showRate");
}

void iOSUtil::VibrateShort() {
    LogFM("iOSUtil.VibrateShort");
}

void iOSUtil::VibrateLong() {
    LogFM("iOSUtil.VibrateLong");
}

void iOSUtil::SaveImageToAlbum(std::shared_ptr<engine::Texture2D>, Action suc, Fail fail) {
    LogFM("iOSUtil.SaveImageToAlbum");
    // Both callbacks are stored before the failure is reported, because iOSReceiver reads these
    // same members when a save result arrives. They stay set afterwards, and `suc` is not called
    // here.
    SaveImageToAlbumSuc = std::move(suc);
    SaveImageToAlbumFail = std::move(fail);
    if (SaveImageToAlbumFail) SaveImageToAlbumFail("iOSUtil.SaveImageToAlbum.fail");
}

// Neither logs nor answers, unlike the other calls.
void iOSUtil::JniLevel(const std::map<std::string, std::string>&) {}

}  // namespace VeskoFramework
