#include "sdk/VKSDKBase.h"

#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "framework/utility/UtilityDebug.h"
#include "framework/utility/UtilityRandom.h"
#include "sdk/VKEditorConfig.h"
#include "sdk/VKFileBase.h"
#include "sdk/services/storage/StoragerManager.h"

namespace VeskoSDK {

VESKO_REGISTER(VKSDKBase);

namespace {
using VeskoFramework::Utility::Debug::LogSDK;
constexpr const char* kUuidKey = "vesko_sdk_openid_uuid";
constexpr const char* kUuidChars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
}  // namespace

void VKSDKBase::Awake() {
    engine::DontDestroyOnLoad(gameObject());
}

void VKSDKBase::Init() {
    _isOpenVibrate = engine::PlayerPrefs::GetInt(StoragerManager::Instance().switchVibrateKey, 0) == 0;
    CreateUID();
}

bool VKSDKBase::IsUseOnlineData() {
    return VKEditorConfig::NeedOnlineData();
}

bool VKSDKBase::IsPrivacy() {
    StoragerManager& store = StoragerManager::Instance();
    if (store.GetInt(store.vk_isPrivacy, 0) == 1) return false;
    const DataStruct::GameConfig* config = GetGameConfig();
    return config && config->isprotocol != 1;
}

bool VKSDKBase::IsRealName() {
    StoragerManager& store = StoragerManager::Instance();
    if (store.GetInt(store.vk_isVerified, 0) == 1) return false;
    const DataStruct::GameConfig* config = GetGameConfig();
    return config && config->isVerified;
}

bool VKSDKBase::IsArchive() {
    return false;
}

bool VKSDKBase::IsEnterGameNoData() {
    return VKEditorConfig::IsEnterGameNoData();
}

void VKSDKBase::ShowInters(std::function<void(bool)> complate, const std::string& scene) {
    InterstitialCallback = std::move(complate);
    LogSDK("ShowInters.scene" + scene);
}

void VKSDKBase::GetOnLineDataComplete(bool) {
    LogSDK("SDK.GetOnLineDataComplete");
}

void VKSDKBase::QuitGame() {}

void VKSDKBase::GetOnLineData(Action, Fail fail) {
    // The login goes through the SDK's HTTP client, which this build does not have yet:
    // report the failure at once, as a failed request would.
    const std::string message = "the login request mini/login/login is not available in this build";
    LogSDK("VKSDKBase.GetOnLineData.fail " + message);
    if (fail) fail(message);
    GetOnLineDataComplete(false);
}

std::shared_ptr<VKFileBase> VKSDKBase::GetFile() {
    return std::make_shared<VKFileBase>();
}

void VKSDKBase::SaveImageToAlbum(std::shared_ptr<engine::Texture2D>, Action, Fail) {
    LogSDK("SDK.SaveImageToAlbum");
}

const DataStruct::GameConfig* VKSDKBase::GetGameConfig() const {
    if (!_loginData || !_loginData->gameConfig) return nullptr;
    return &*_loginData->gameConfig;
}

void VKSDKBase::SetIsOpenVibrate(bool on) {
    _isOpenVibrate = on;
    engine::PlayerPrefs::SetInt(StoragerManager::Instance().switchVibrateKey, on ? 0 : 1);
}

void VKSDKBase::CreateUID() {
    _uuid = engine::PlayerPrefs::GetString(kUuidKey, "");
    if (!_uuid.empty()) {
        _isNewUser = false;
        return;
    }
    _isNewUser = true;
    std::string id(32, '0');
    for (char& c : id) c = kUuidChars[VeskoFramework::Utility::Random::GetRandom(0, 62)];
    _uuid = id;
    engine::PlayerPrefs::SetString(kUuidKey, _uuid);
}

}  // namespace VeskoSDK
