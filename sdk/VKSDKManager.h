#pragma once
// The SDK manager: starts the SDK (launch records, the framework's start-up object, the
// persistent platform object "VeskoSDK") and walks the start-up chain — online data,
// privacy consent, real-name verification, cloud archive, end of start-up — each stage
// running or passing on at the platform's say and handing over from its completion
// callback. It also keeps the build parameters, the level report and the ad-free switch.
// Main thread only; nothing here throws to its caller.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/DateTime.h"
#include "engine/core/GameObject.h"
#include "engine/core/MathTypes.h"
#include "engine/core/Ref.h"
#include "engine/core/TimeSpan.h"
#include "sdk/DataStruct.h"

namespace engine {
class Texture2D;
}

namespace VeskoSDK {

class VKSDKBase;
class VKFileBase;

class VKSDKManager {
public:
    static VKSDKManager& Instance();
    VKSDKManager();

    // Where the start-up chain is; it only moves forward, and a stage that stops it
    // leaves it where it stopped.
    enum class ChainState { NotStarted, OnlineData, Privacy, RealName, Archive, Ended };

    // Local time at which the last rewarded video was requested.
    engine::DateTime StartShowRewardAdTime;
    // Local time of this launch.
    engine::DateTime LaunchGameTime;

    // The start-up sequence. A second call while "VeskoSDK" exists only refreshes the
    // launch time (and the framework's start-up object if it has gone). The stored
    // ad-free switch is read here, before anything can ask for an advert.
    void Init();
    // Creates the scene object "GameLoader" with the framework's start-up component when
    // none exists.
    void InitGameLoder();
    // Adds the platform component to `sdkObj` and starts the chain.
    void InitSDK(engine::GameObject* sdkObj);

    // The stages of the start-up chain. A stage asked for when the chain is already at
    // or past it is ignored (a completion callback that arrives twice, say).
    void InitOnlineData();
    void InitPrivacy();
    void InitRealName();
    void InitArchive();
    void InitEnd();
    ChainState GetChainState() const { return chainState_; }

    // Schedules the automatic start-up interstitial of the online configuration; like any
    // other interstitial it is not shown while SDKConfig::EnableInterAd is off or adverts
    // are removed (checked when scheduled and again when due).
    void ShowAutoInters();

    VKSDKBase* GetSDK() const;
    // The file access object, obtained from the platform on first use.
    VKFileBase* GetFile();
    // The clock of the SDK.
    engine::DateTime Now() const;
    bool IsLog();
    bool IsAbroad();
    // The build parameters of the text resource "BuildParameter", read once; null while
    // the resource is missing or unreadable (looked for again on the next call).
    const DataStruct::BuildParameter* GetBuildParameter();

    void SetLevel(int32_t level, const std::string& model);
    int32_t GetCurLevel();
    std::string GetLevelModel();
    // Now minus the first launch; zero when it is not recorded.
    engine::TimeSpan GetTimeFromFirstLaunchToNow();
    // True without a platform; otherwise whether the device identifier was created on
    // this launch.
    bool IsNewUserUUID() const;

    // Hands the picture to the platform's album; a null texture calls
    // fail("texture is null") and nothing else.
    void SaveImageToAlbum(std::shared_ptr<engine::Texture2D> texture, std::function<void()> suc,
                          std::function<void(const std::string&)> fail);

    // Switches adverts off for good and hides a banner that shows.
    void RemoveAD();
    bool IsRemoveAd() const { return _removedAd; }

    // The privacy consent, with a second-chance confirmation when it is not accepted;
    // `result` gets whether it was accepted.
    void ShowPrivacy(std::function<void(bool)> result);
    void ShowPrivacyConfirm(std::function<void(bool)> result);
    // The real-name dialog; `suc` is called when it closes, whatever its result.
    void ShowRealName(std::function<void()> suc);

    // Adverts, through the SDK-wide gates (master switches, the online on/off flags, the
    // ad-free switch) to the platform. A refused request is only logged and calls nothing
    // back, except ShowInsterByOther, which answers complate(false) when the online
    // configuration closes the "other" interstitials.
    void ShowBanner(const engine::Rect& rect);
    void HideBanner();
    bool IsShowBanner() const { return _showBanner > 0; }
    void ShowInters(std::function<void(bool)> complate, const std::string& scene);
    void ShowIntersByPause(int32_t level, std::function<void(bool)> complate, const std::string& scene);
    void ShowIntersByFinish(int32_t level, std::function<void(bool)> complate, const std::string& scene);
    void ShowInsterByOther(int32_t level, std::function<void(bool)> complate, const std::string& scene);
    // A rewarded video. Free (suc at once, RewardClose(true)) when SDKConfig::IsFreeReward
    // is set or adverts are removed and CanFreeGetRewardRemoveAd allows it; otherwise the
    // loading panel shows (7 s time-out) until the platform answers, a failure shows the
    // toast "视频播放失败", and the game's callback runs once the panel is gone.
    void ShowReward(std::function<void()> suc, std::function<void()> fail);
    void ShowReward(const std::string& scene, std::function<void()> suc, std::function<void()> fail);
    // Within the online user_ad_rule's new_user_ad_time hours of the first launch.
    bool IsNewUser();

private:
    // Creates a dialog of the chain; false (logged) when none could be shown.
    bool OpenDialog(const std::string& path, std::function<void(const std::any&)> closed);
    using Action = std::function<void()>;
    // The master switch and the online interstitial flag, each refusal logged as `entry`.
    bool IntersGates(const char* entry);
    bool AutoIntersAllowed() const;
    // One more request of the kind under `key` in the local store.
    static void CountRequest(const std::string& key);
    // Moves the chain to `stage`; false when it is already there or past it.
    bool Enter(ChainState stage, const char* name);

    engine::Ref<VKSDKBase> sdk_;
    std::shared_ptr<VKFileBase> file_;
    int32_t _showBanner = 0;
    bool _removedAd = false;
    std::optional<DataStruct::BuildParameter> _buildParameter;
    // The resource exists but cannot be read: said once, then treated as missing.
    bool buildParameterDamaged_ = false;
    ChainState chainState_ = ChainState::NotStarted;
};

}  // namespace VeskoSDK
