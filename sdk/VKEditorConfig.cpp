/*
 * Keeps the development platform's settings in one record of the current runtime and returns
 * mutable references to its fields. VKSDKBase reads several of them as its own defaults, so a
 * change here also reaches platforms that don't override those getters.
 */
#include "sdk/VKEditorConfig.h"

#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "framework/bootstrap/FrameworkConfig.h"

namespace VeskoSDK {
namespace {
struct Settings {
    std::string umid = "vesko_dev_app_0000000000000001";
    std::string openId = "vesko_dev_user_0000000000001";
    std::string platformString = "wx";
    int32_t gameVersion = 1;
    bool isEnterGameNoData = true;
    std::string platform = "1";
    bool needOnlineData = true;
    bool isPrivacy = false;
    bool isArchive = false;
    // The width is taken once, when the record is created; a later change of screen size doesn't
    // alter the banner.
    engine::Rect bannerStyle{0, 0, static_cast<float>(engine::Screen::width()), 300};
    // Also built once, at creation: a DataUrl changed afterwards isn't picked up here.
    std::string avatarUrl = VeskoFramework::FrameworkConfig::DataUrl() + "vesko/avatar/test_avatar.png";
};
Settings& S() {
    return engine::Runtime::Current().Singleton<Settings>();
}
}  // namespace

std::string& VKEditorConfig::UMID() {
    return S().umid;
}
std::string& VKEditorConfig::OpenId() {
    return S().openId;
}
std::string& VKEditorConfig::PlatformString() {
    return S().platformString;
}
int32_t& VKEditorConfig::GameVersion() {
    return S().gameVersion;
}
bool& VKEditorConfig::IsEnterGameNoData() {
    return S().isEnterGameNoData;
}
std::string& VKEditorConfig::Platform() {
    return S().platform;
}
bool& VKEditorConfig::NeedOnlineData() {
    return S().needOnlineData;
}
bool& VKEditorConfig::IsPrivacy() {
    return S().isPrivacy;
}
bool& VKEditorConfig::IsArchive() {
    return S().isArchive;
}
engine::Rect& VKEditorConfig::BannerStyle() {
    return S().bannerStyle;
}
std::string& VKEditorConfig::AvatarUrl() {
    return S().avatarUrl;
}

}  // namespace VeskoSDK
