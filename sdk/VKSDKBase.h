#pragma once
// The platform layer of the SDK: a component on the persistent object "VeskoSDK" that
// answers what the SDK and the game ask of the host platform. Each host has a subclass
// that overrides what it does differently; the base is itself a working platform whose
// defaults read the development settings (VKEditorConfig) and the online configuration.
// Virtual operations are declared in slot order.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Behaviour.h"
#include "sdk/DataStruct.h"

namespace engine {
class Texture2D;
}

namespace VeskoSDK {

class VKFileBase;

class VKSDKBase : public engine::Behaviour {
    VESKO_TYPE(VKSDKBase, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<VKSDKBase>&) {}

    using Action = std::function<void()>;
    using Fail = std::function<void(const std::string&)>;

    // Completion callback of the interstitial being shown.
    std::function<void(bool)> InterstitialCallback;
    // Callbacks of the rewarded video being shown.
    Action RewardAdSuc;
    Action RewardAdFail;
    // Pending callbacks of an asynchronous host login.
    Action LoginSuc;
    Fail LoginFail;
    // The reward of the current rewarded video has been earned.
    bool IsRewardSuc = false;

    // Device identifier, 32 characters.
    std::string _uuid;
    // The online configuration; empty until it has arrived.
    std::optional<DataStruct::LoginData> _loginData;
    // Age thresholds indexed by the online age setting.
    std::array<int32_t, 4> _ages{0, 8, 12, 16};
    bool _isOpenVibrate = false;
    int32_t _curLevel = 1;
    int64_t _lastSpotTime = 0;
    int32_t _pauseSpotCount = -1;
    int32_t _finishSpotCount = -1;
    int32_t _spotCount = 0;
    // The device identifier was created on this launch.
    bool _isNewUser = true;

    // Keeps "VeskoSDK" across scene loads.
    void Awake() override;
    // Loads the vibration switch ("vk_SwitchVibrateKey", 0 is on), then CreateUID().
    virtual void Init();
    // Whether start-up fetches the online data: VKEditorConfig::NeedOnlineData().
    virtual bool IsUseOnlineData();
    // Whether start-up shows the privacy consent: not once it has been accepted
    // ("vk_isPrivacy" 1); otherwise when the online configuration asks for it
    // (isprotocol not 1); never without online data.
    virtual bool IsPrivacy();
    // Whether start-up shows real-name verification: not once it has succeeded
    // ("vk_isVerified" 1); otherwise the online isVerified; never without online data.
    virtual bool IsRealName();
    // Whether cloud archives are used. false.
    virtual bool IsArchive();
    // Whether start-up may go on without the online data: VKEditorConfig::IsEnterGameNoData().
    virtual bool IsEnterGameNoData();
    // Keeps `complate` as the pending interstitial callback and logs "ShowInters.scene" + scene.
    virtual void ShowInters(std::function<void(bool)> complate, const std::string& scene);
    // Logs "SDK.GetOnLineDataComplete".
    virtual void GetOnLineDataComplete(bool suc);
    // Leaving the game at the platform's discretion; the base stays.
    virtual void QuitGame();
    // Fetches the online configuration; exactly one of `suc` or `fail` is called.
    virtual void GetOnLineData(Action suc, Fail fail);
    // A new file access object.
    virtual std::shared_ptr<VKFileBase> GetFile();
    // Saves the picture to the device's album; the base logs "SDK.SaveImageToAlbum" and
    // calls neither callback.
    virtual void SaveImageToAlbum(std::shared_ptr<engine::Texture2D> texture, Action suc, Fail fail);

    const DataStruct::LoginData* GetLoginData() const { return _loginData ? &*_loginData : nullptr; }
    // The game configuration of the login data; null without either.
    const DataStruct::GameConfig* GetGameConfig() const;
    void SetLoginData(DataStruct::LoginData data) { _loginData = std::move(data); }

    bool IsOpenVibrate() const { return _isOpenVibrate; }
    // Stores the switch: "vk_SwitchVibrateKey" 0 when on, 1 when off.
    void SetIsOpenVibrate(bool on);

    // Loads the device identifier from "vesko_sdk_openid_uuid", or creates one of 32
    // characters from 0-9, A-Z, a-z and stores it there.
    void CreateUID();
    bool IsNewUserUUID() const { return _isNewUser; }
};

}  // namespace VeskoSDK
