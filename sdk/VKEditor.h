#pragma once
// The desktop development platform: it stands in for a host while the game is made.
// Cloud archives follow VKEditorConfig::IsArchive.
// Adverts are confirmation alerts (an interstitial is an OK alert, a rewarded video OK
// or Cancel), the banner is a placeholder strip on the alert canvas, and the social
// operations answer with made-up users. The login is the real one, with the identity of
// VKEditorConfig.

#include "engine/core/Ref.h"
#include "sdk/VKSDKBase.h"

namespace VeskoSDK {

class VKEditor : public VKSDKBase {
    VESKO_TYPE(VKEditor, VKSDKBase)
public:
    void GetOnLineDataSuc(Action suc, Fail fail) override;
    void ShowBanner(const engine::Rect& rect) override;
    void HideBanner() override;
    void ShowInters(Complete complate, const std::string& scene) override;
    void ShowIntersByFinish(int32_t level, Complete complate, const std::string& scene) override;
    void ShowIntersByPause(int32_t level, Complete complate, const std::string& scene) override;
    void ShowReward(const std::string& scene, Action suc, Action fail) override;
    bool IsArchive() override;
    bool IsPrivacy() override;
    std::string GetOpenId() override;
    void Share(const std::string& location, Complete cb) override;
    void Invite(Complete cb) override;
    void QueryInviteData(std::function<void(const std::vector<DataStruct::InviteDataList>&)> cb) override;
    void GetUserInfo(std::function<void(const DataStruct::UserInfo&)> suc,
                     std::function<void(int32_t, const std::string&)> fail) override;
    void VibrateShort() override;
    void VibrateLong() override;
    // Writes the picture as test_<local time>.png into the file root instead of an album.
    void SaveImageToAlbum(std::shared_ptr<engine::Texture2D> texture, Action suc, Fail fail) override;

    // The placeholder banner, once shown.
    engine::GameObject* bannerObject() const { return _banner.get(); }

private:
    // The OK alert of an interstitial; OK completes it as a host would.
    void AlertInters(const std::string& text);

    engine::Ref<engine::GameObject> _banner;
};

}  // namespace VeskoSDK
