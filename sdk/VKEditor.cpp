/*
 * Simulates a host on the desktop. Advert requests pass through the base class and then open an
 * alert, whose buttons run the callbacks held in the base's members and raise the matching
 * SDKEvent. Sharing, invitations and user queries answer at once, before the call returns. The
 * banner is built on first use and afterwards only shown or hidden.
 */
#include "sdk/VKEditor.h"

#include "engine/core/DateTime.h"
#include "engine/core/GameObject.h"
#include "engine/core/Guard.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resources.h"
#include "engine/graphics/Texture2D.h"
#include "engine/ui/Canvas.h"
#include "framework/alert/AlertManager.h"
#include "framework/utility/UtilityDebug.h"
#include "framework/utility/UtilityUGUI.h"
#include "sdk/SDKEvent.h"
#include "sdk/VK.h"
#include "sdk/VKEditorConfig.h"
#include "sdk/VKFileBase.h"
#include "sdk/services/storage/StoragerManager.h"

namespace VeskoSDK {

VESKO_REGISTER(VKEditor);

namespace {
using VeskoFramework::Utility::Debug::LogSDK;

// Does nothing for a null event. A listener's failure is logged under the origin, for example
// "SDKEvent.IntersClose listener failed: ...", so it doesn't break the alert handler that raised
// it.
template <class Event, class... Args>
void Raise(Event& event, const char* origin, Args&&... args) {
    if (event.IsNull()) return;
    engine::GuardWith([&] { event.Invoke(std::forward<Args>(args)...); },
                      [origin](const std::string& what) {
                          VeskoFramework::Utility::Debug::LogExceptionSDK(std::string(origin) +
                                                                          " listener failed: " + what);
                      });
}
}  // namespace

// Reports success at once; the fail callback is not used.
void VKEditor::GetOnLineDataSuc(Action suc, Fail) {
    if (suc) suc();
}

void VKEditor::ShowBanner(const engine::Rect& rect) {
    VKSDKBase::ShowBanner(rect);
    // Template and canvas are needed only while no banner is held. If either is missing, an error
    // is logged and _banner stays empty, so the next call tries again.
    if (!_banner) {
        engine::GameObject* tmpl = engine::Resources::LoadTemplate("SDKPrefabs/BannerImage");
        engine::Canvas* canvas = VeskoFramework::AlertManager::Instance().AlertCanvas();
        if (!tmpl || !canvas) {
            VeskoFramework::Utility::Debug::LogErrorSDK(
                "VKEditor.ShowBanner: no banner template or alert canvas");
            return;
        }
        engine::GameObject* banner = engine::Instantiate(tmpl, canvas->transform(), false);
        // The height comes from the BannerStyle setting, 300 by default; the caller's rect goes to
        // the base class only.
        VeskoFramework::Utility::UGUI::SetHeight(banner, VKEditorConfig::BannerStyle().height);
        _banner = banner;
    }
    // Repeated on each show, because objects added to the shared alert canvas since then would
    // otherwise come after the banner.
    _banner->transform()->SetAsLastSibling();
    _banner->SetActive(true);
}

void VKEditor::HideBanner() {
    VKSDKBase::HideBanner();
    // The object is kept inactive for the next ShowBanner. Hiding before any banner was shown does
    // nothing beyond the base call.
    if (engine::GameObject* banner = _banner.get()) banner->SetActive(false);
}

// InterstitialCallback is read when OK is pressed, not when the alert opens, so the member's value
// at that moment is the one that runs. The callback comes before the IntersClose event. The lambda
// holds a Ref and gives up if it no longer yields the platform object.
void VKEditor::AlertInters(const std::string& text) {
    engine::Ref<VKEditor> self(this);
    VeskoFramework::AlertManager::Instance().AlertOK(text, [self] {
        VKEditor* me = self.get();
        if (!me) return;
        if (me->InterstitialCallback) me->InterstitialCallback(true);
        Raise(SDKEvent::IntersClose(), "SDKEvent.IntersClose");
    });
}

void VKEditor::ShowInters(Complete complate, const std::string& scene) {
    VKSDKBase::ShowInters(std::move(complate), scene);
    AlertInters("show inters ad");
}

void VKEditor::ShowIntersByFinish(int32_t level, Complete complate, const std::string& scene) {
    VKSDKBase::ShowIntersByFinish(level, std::move(complate), scene);
    AlertInters("Show Inters By Finish");
}

void VKEditor::ShowIntersByPause(int32_t level, Complete complate, const std::string& scene) {
    VKSDKBase::ShowIntersByPause(level, std::move(complate), scene);
    AlertInters("Show Inters By Pause");
}

// OK and Cancel each run their own callback and then raise RewardClose with true or false.
// IsRewardSuc is set before RewardAdSuc runs, so that callback already sees the reward as earned.
void VKEditor::ShowReward(const std::string& scene, Action suc, Action fail) {
    VKSDKBase::ShowReward(scene, std::move(suc), std::move(fail));
    engine::Ref<VKEditor> self(this);
    VeskoFramework::AlertManager::Instance().AlertOkAndCancel(
        "show reward ad",
        [self] {
            VKEditor* me = self.get();
            if (!me) return;
            me->IsRewardSuc = true;
            if (me->RewardAdSuc) me->RewardAdSuc();
            Raise(SDKEvent::RewardClose(), "SDKEvent.RewardClose", true);
        },
        [self] {
            VKEditor* me = self.get();
            if (!me) return;
            if (me->RewardAdFail) me->RewardAdFail();
            Raise(SDKEvent::RewardClose(), "SDKEvent.RewardClose", false);
        });
}

bool VKEditor::IsArchive() {
    return VKEditorConfig::IsArchive();
}

bool VKEditor::IsPrivacy() {
    StoragerManager& store = StoragerManager::Instance();
    // A stored 1 overrides the setting: with IsPrivacy true and 1 stored the answer is false. With
    // nothing stored the default 0 leaves the decision to VKEditorConfig.
    if (store.GetInt(store.vk_isPrivacy, 0) == 1) return false;
    return VKEditorConfig::IsPrivacy();
}

std::string VKEditor::GetOpenId() {
    return VKEditorConfig::OpenId();
}

void VKEditor::Share(const std::string& location, Complete cb) {
    VKSDKBase::Share(location, cb);
    if (cb) cb(true);
}

void VKEditor::Invite(Complete cb) {
    VKSDKBase::Invite(cb);
    if (cb) cb(true);
}

// Builds five users, ids 0 to 4 named test0 to test4, sharing one avatar address. The list is
// local and passed by reference, so a callback must copy what it wants to keep.
void VKEditor::QueryInviteData(std::function<void(const std::vector<DataStruct::InviteDataList>&)> cb) {
    VKSDKBase::QueryInviteData(cb);
    std::vector<DataStruct::InviteDataList> list(5);
    for (int32_t i = 0; i < 5; ++i) {
        list[static_cast<size_t>(i)].id = i;
        list[static_cast<size_t>(i)].nickName = "test" + std::to_string(i);
        list[static_cast<size_t>(i)].avatar = VKEditorConfig::AvatarUrl();
    }
    if (cb) cb(list);
}

// The simulated query succeeds each time, so fail is only handed to the base class.
void VKEditor::GetUserInfo(std::function<void(const DataStruct::UserInfo&)> suc,
                           std::function<void(int32_t, const std::string&)> fail) {
    VKSDKBase::GetUserInfo(suc, fail);
    DataStruct::UserInfo info;
    info.nickName = "Test NickName";
    info.avatarUrl = VKEditorConfig::AvatarUrl();
    if (suc) suc(info);
}

void VKEditor::VibrateShort() {
    VKSDKBase::VibrateShort();
    LogSDK("VKEditor.VibrateShort");
}

void VKEditor::VibrateLong() {
    VKSDKBase::VibrateLong();
    LogSDK("VKEditor.VibrateLong");
}

void VKEditor::SaveImageToAlbum(std::shared_ptr<engine::Texture2D> texture, Action suc, Fail fail) {
    VKSDKBase::SaveImageToAlbum(texture, suc, fail);
    VKFileBase* file = VK::File();
    // A null texture is reported first when both are missing.
    if (!texture || !file) {
        if (fail) fail(!texture ? "texture is null" : "no file access");
        return;
    }
    // The name is exact to the second, so two saves within one second share a path and the later
    // picture replaces the earlier.
    const std::string path = file->GetRootDirectory() + "/test_" +
                             engine::DateTime::Now().ToString("yyyy-MM-dd-HH-mm-ss") + ".png";
    file->Save(path, texture->EncodeToPNG());
    if (suc) suc();
}

}  // namespace VeskoSDK
