#pragma once
// The iOS platform implementation of the SDK: identity and settings from VKiOSConfig, the
// host reached through the framework's iOS bridge (iOSUtil), whose receiver object
// ("iOSReceiverObj") completes the login and rewarded videos when the host reports. This
// build has no iOS host: the bridge answers as a host without adverts would.

#include "sdk/VKSDKBase.h"

namespace VeskoSDK {

class VKiOS : public VKSDKBase {
    VESKO_TYPE(VKiOS, VKSDKBase)
public:
    void Init() override;
    std::string GetUMID() override;
    int32_t GetGameVersion() override;
    std::string GetPlatformString() override;
    std::string GetPlatform() override;
    // 8, the runtime platform code of iPhone.
    int32_t GetRuntimePlatform() override;
    std::string GetUUID() override;
    bool IsUseOnlineData() override;
    bool IsArchive() override;
    // Keeps the callbacks; the receiver completes the login when the host reports.
    void GetOnLineData(Action suc, Fail fail) override;
    void GetOnLineDataSuc(Action suc, Fail fail) override;
    void ShowBanner(const engine::Rect& rect) override;
    void HideBanner() override;
    void ShowInters(Complete complate, const std::string& scene) override;
    void ShowIntersByPause(int32_t level, Complete complate, const std::string& scene) override;
    // Reports an interstitial that was not shown: complate(false).
    void ShowIntersByFinish(int32_t level, Complete complate, const std::string& scene) override;
    // Reports failure at once.
    void ShowReward(const std::string& scene, Action suc, Action fail) override;
    bool IsLoadReward() override;
    void VibrateShort() override;
    void VibrateLong() override;
    void SaveImageToAlbum(std::shared_ptr<engine::Texture2D> texture, Action suc, Fail fail) override;
};

}  // namespace VeskoSDK
