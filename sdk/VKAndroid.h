#pragma once
// The Android platform implementation of the SDK: identity, login data, adverts, vibration
// and the gallery come from the host application through AndroidUtil, and the host's
// answers arrive at the receiver object "androidReceiverObj" that Init creates.

#include "sdk/VKSDKBase.h"

namespace VeskoSDK {

class VKAndroid : public VKSDKBase {
    VESKO_TYPE(VKAndroid, VKSDKBase)
public:
    void Init() override;
    std::string GetUMID() override;
    std::string GetUUID() override;
    std::string GetPlatformString() override;
    std::string GetPlatform() override;
    std::string GetOpenId() override;
    int32_t GetGameVersion() override;
    bool IsPrivacy() override;
    bool IsRealName() override;
    // The host has logged in already: its login answer is read at once, and `suc` or
    // `fail` runs before this returns.
    void GetOnLineData(Action suc, Fail fail) override;
    void ShowBanner(const engine::Rect& rect) override;
    void HideBanner() override;
    void ShowInters(Complete complate, const std::string& scene) override;
    void ShowIntersByFinish(int32_t level, Complete complate, const std::string& scene) override;
    void ShowIntersByPause(int32_t level, Complete complate, const std::string& scene) override;
    void ShowReward(const std::string& scene, Action suc, Action fail) override;
    void ShowCustomAd(int32_t sizeX, int32_t sizeY, int32_t posX, int32_t posY) override;
    void HideCustomAd() override;
    void VibrateShort() override;
    void VibrateLong() override;
    // The age of the online isAgeApp: 1 → 8, 2 → 12, 5 → 7, 100 → 0, otherwise 16.
    int32_t GetAge() override;
    void SaveImageToAlbum(std::shared_ptr<engine::Texture2D> texture, Action suc, Fail fail) override;
};

}  // namespace VeskoSDK
