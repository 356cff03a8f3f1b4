#pragma once
// The platform layer of the SDK: a component on the persistent object "VeskoSDK" that
// answers what the SDK and the game ask of the host platform. Each host has a subclass
// that overrides what it does differently; the base is itself a working platform whose
// defaults read the development settings (VKEditorConfig) and the online configuration
// fetched by the login request. Virtual operations are declared in slot order.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/MathTypes.h"
#include "framework/http/HttpManager.h"
#include "sdk/DataStruct.h"

namespace engine {
class Texture2D;
}

namespace VeskoSDK {

class VKFileBase;

class VKSDKBase : public engine::Behaviour {
    VESKO_TYPE(VKSDKBase, engine::Behaviour)
public:
    using Action = std::function<void()>;
    using Fail = std::function<void(const std::string&)>;
    using Complete = std::function<void(bool)>;

    // Completion callback of the interstitial being shown.
    Complete InterstitialCallback;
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
    // Level of the latest interstitial check.
    int32_t _curLevel = 1;
    // Seconds time stamp of the last interstitial let through by the interval rule.
    int64_t _lastSpotTime = 0;
    int32_t _pauseSpotCount = -1;
    int32_t _finishSpotCount = -1;
    // Rotation index of the interstitial kinds.
    int32_t _spotCount = 0;
    // The device identifier was created on this launch.
    bool _isNewUser = true;

    // 1. Keeps "VeskoSDK" across scene loads.
    void Awake() override;
    // 2. Loads the vibration switch ("vk_SwitchVibrateKey", 0 is on), then CreateUID().
    virtual void Init();
    // 3-8. Identity of the app, channel, platform and device (development settings).
    virtual std::string GetUMID();
    virtual int32_t GetGameVersion();
    virtual std::string GetPlatformString();
    virtual std::string GetPlatform();
    // The runtime platform code; 11 is Android.
    virtual int32_t GetRuntimePlatform();
    virtual std::string GetUUID();
    // 9. The device's own identifier: a digest of the machine id, never the id itself.
    virtual std::string GetOpenId();
    // 10. Whether start-up fetches the online data: VKEditorConfig::NeedOnlineData.
    virtual bool IsUseOnlineData();
    // 11. Whether start-up shows the privacy consent: not once it has been accepted
    // ("vk_isPrivacy" 1); otherwise when the online configuration asks for it
    // (isprotocol not 1); never without online data.
    virtual bool IsPrivacy();
    // 12. Whether start-up shows real-name verification: not once it has succeeded
    // ("vk_isVerified" 1); otherwise the online isVerified; never without online data.
    virtual bool IsRealName();
    // 13. Whether cloud archives are used. false.
    virtual bool IsArchive();
    // 14. Whether start-up may go on without the online data: VKEditorConfig::IsEnterGameNoData.
    virtual bool IsEnterGameNoData();

    // 15-29. Adverts. The base keeps the callbacks of the latest request and logs; the
    // host platforms show them.
    virtual void ShowBanner(const engine::Rect& rect);
    virtual void HideBanner();
    virtual void ShowInters(Complete complate, const std::string& scene);
    virtual void ShowIntersByPause(int32_t level, Complete complate, const std::string& scene);
    virtual void ShowIntersByFinish(int32_t level, Complete complate, const std::string& scene);
    virtual void ShowInsterByOther(int32_t level, Complete complate, const std::string& scene);
    // The interstitial pacing rule: the interval of the online ad_interval in seconds
    // (12 or more), or every rate-th "pause"/"finish" request from its level on.
    virtual bool CheckCanShowSpot(const std::string& type, int32_t level);
    // The next kind of the online rotation `spots`: 1 video, 2 icon, 0 plain.
    virtual int32_t GetIntersType();
    virtual bool IsLoadInters();
    virtual void ShowReward(const std::string& scene, Action suc, Action fail);
    virtual void ShowReward(const std::string& scene, Action suc, Action fail, bool isInters);
    virtual void ReloadReward();
    virtual bool IsLoadReward();
    virtual void ShowCustomAd(int32_t sizeX, int32_t sizeY, int32_t posX, int32_t posY);
    virtual void HideCustomAd();
    // 30-32. Advert gates of the online configuration (ad_offer, ad_icon, otherspot 1);
    // open without a configuration.
    virtual bool IsOpenBanner();
    virtual bool IsOpneInters();
    virtual bool IsOpneOtherInters();

    // 33. The login has brought the configuration: logs "SDK.GetOnLineDataSuc" and calls `suc`.
    virtual void GetOnLineDataSuc(Action suc, Fail fail);
    // 34. Logs "SDK.GetOnLineDataComplete".
    virtual void GetOnLineDataComplete(bool suc);
    // 35-38. Screen recording, sharing and customer service of mini-game hosts; the base
    // logs and calls none of the callbacks.
    virtual void StartRecord(Action suc, Action fail);
    virtual void StopRecord(Action succ, Action fail);
    virtual void ShareRecord(Action success, Fail faild, Action cancle);
    virtual void OpenCustomerServicePage(Complete cb);
    // 39. The age threshold of the online AgeAppropriate (0, 1, 2); 16 otherwise.
    virtual int32_t GetAge();
    // 40. Leaving the game at the platform's discretion; the base stays.
    virtual void QuitGame();
    // 41. The login request "mini/login/login": exactly one of `suc` or `fail` is called,
    // in a later frame. On success the configuration is kept before `suc` runs, the first
    // user tag received is stored, and SDKEvent::GetOnlineDataSuc is raised.
    virtual void GetOnLineData(Action suc, Fail fail);
    // 42-46. TopOn advert mediation identifiers (VKiOSConfig).
    virtual std::string GetTopOnId();
    virtual std::string GetTopOnKey();
    virtual std::string GetTopOnBannerId();
    virtual std::string GetTopOnInterId();
    virtual std::string GetTopOnRewardId();
    // 47. Level analytics run when the online trackNum is "100".
    virtual bool LevelTrack();
    // 48-49. With vibration off, logs "isOpenVibrate = False".
    virtual void VibrateShort();
    virtual void VibrateLong();
    // 50-53. Social operations of mini-game hosts; the base logs only.
    virtual void Share(const std::string& location, Complete cb);
    virtual void Invite(Complete cb);
    virtual void QueryInviteData(std::function<void(const std::vector<DataStruct::InviteDataList>&)> cb);
    virtual void GetUserInfo(std::function<void(const DataStruct::UserInfo&)> suc,
                             std::function<void(int32_t, const std::string&)> fail);
    // 54. A new file access object.
    virtual std::shared_ptr<VKFileBase> GetFile();
    // 55. Saves the picture to the device's album; the base logs "SDK.SaveImageToAlbum" and
    // calls neither callback.
    virtual void SaveImageToAlbum(std::shared_ptr<engine::Texture2D> texture, Action suc, Fail fail);
    // 56. The channel part of the interstitial kinds in `spots`. "wx".
    virtual std::string GetIntersTypeChannel();
    // 57. 0.
    virtual int32_t GetModelLevel();

    const DataStruct::LoginData* GetLoginData() const { return _loginData ? &*_loginData : nullptr; }
    // The game configuration of the login data; null without either.
    const DataStruct::GameConfig* GetGameConfig() const;
    // The attribution switches; null without login data or game configuration.
    const DataStruct::ClassAscribeto* GetAscribeto() const;
    void SetLoginData(DataStruct::LoginData data) { _loginData = std::move(data); }

    bool IsOpenVibrate() const { return _isOpenVibrate; }
    // Stores the switch: "vk_SwitchVibrateKey" 0 when on, 1 when off.
    void SetIsOpenVibrate(bool on);

    // Decides once per device ("CanLevelTrack" 1 or 0) whether level tracking is
    // sampled, with the online trackNum as the percentage.
    void SetCanLevelTrack();
    // The identity headers of every SDK request, in this order: "Content-Type",
    // "channel", "platform", "umid", "uuid", "device" (empty), "openid", "userTag".
    VeskoFramework::HttpHeader GetHttpHeader();
    // Loads the device identifier from "vesko_sdk_openid_uuid", or creates one of 32
    // characters from 0-9, A-Z, a-z and stores it there.
    void CreateUID();
    bool IsNewUserUUID() const { return _isNewUser; }

private:
    // The login answer `text`, taken in.
    void OnLoginAnswer(const std::string& text, const Action& suc, const Fail& fail);
};

}  // namespace VeskoSDK
