/*
 * Brings the SDK up once per runtime and then stands between the game and the host platform. Init
 * records the launch, creates the scene objects and installs one platform component; the chain
 * stages then call each other, directly or from completion callbacks, with chainState_ letting
 * each stage run once. The game's advert, picture and file requests pass through checks on
 * SDKConfig, the online configuration and _removedAd before reaching the component behind sdk_.
 * That reference can be empty, before start-up for instance, so the methods test it. Counters,
 * login days and the ad-free switch live in StoragerManager, launch times and the level in
 * PlayerPrefs.
 */
#include "sdk/VKSDKManager.h"

#include <any>
#include <exception>
#include <utility>

#include "engine/core/Application.h"
#include "engine/core/Guard.h"
#include "engine/core/JsonUtility.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "framework/alert/AlertManager.h"
#include "framework/bootstrap/FrameworkConfig.h"
#include "framework/bootstrap/GameLoader.h"
#include "framework/dialog/DialogManager.h"
#include "framework/dialog/UIResult.h"
#include "framework/routines/CoroutineManager.h"
#include "framework/utility/UtilityDebug.h"
#include "sdk/SDKConfig.h"
#include "sdk/SDKEvent.h"
#include "sdk/VKAndroid.h"
#include "sdk/VKEditor.h"
#include "sdk/VKFileBase.h"
#include "sdk/VKSDKBase.h"
#include "sdk/services/servertime/ServerTime.h"
#include "sdk/services/storage/ArchivesManager.h"
#include "sdk/services/storage/StoragerManager.h"

namespace VeskoSDK {

namespace {
using VeskoFramework::Utility::Debug::LogErrorSDK;
using VeskoFramework::Utility::Debug::LogExceptionSDK;
using VeskoFramework::Utility::Debug::LogSDK;

// Both times are stored as text in PlayerPrefs. The first is written only while it is empty and
// the second at each Init, so only the first can measure the age of the installation.
constexpr const char* kFirstLaunch = "FirstLaunchGameTime";
constexpr const char* kLastLaunch = "LastLaunchGameTime";
constexpr const char* kRewardFailText = "视频播放失败";

// Raises an SDK event. What a listener throws is logged here and ends that raising, so
// the start-up that raised it still completes.
template <class Event, class... Args>
void Raise(Event& event, const char* origin, Args&&... args) {
    if (event.IsNull()) return;
    // The arguments are forwarded into a single Invoke, so an event raised here can take them by
    // move. The origin text only labels the log entry when a listener throws.
    engine::GuardWith([&] { event.Invoke(std::forward<Args>(args)...); },
                      [origin](const std::string& what) {
                          LogExceptionSDK(std::string(origin) + " listener failed: " + what);
                      });
}

// The built-in dialog of a kind: landscape or portrait by the reference resolution,
// unless the setting names one.
std::string PanelPath(const std::string& setting, const char* landscape, const char* portrait) {
    if (!setting.empty()) return setting;
    return VeskoFramework::FrameworkConfig::IsLandscape() ? landscape : portrait;
}
}  // namespace

// The instance belongs to the current runtime, not to a static variable here, so the chain state
// and cached values are those of that runtime.
VKSDKManager& VKSDKManager::Instance() {
    return engine::Runtime::Current().Singleton<VKSDKManager>();
}

// Gives both times a real value from the start, so reading them before Init or before the first
// rewarded video yields the construction time.
VKSDKManager::VKSDKManager()
    : StartShowRewardAdTime(engine::DateTime::Now()), LaunchGameTime(engine::DateTime::Now()) {}

void VKSDKManager::Init() {
    // Comes before the "VeskoSDK" test below, so a repeated Init can still recreate a lost
    // "GameLoader" without starting the chain again.
    InitGameLoder();
    const engine::DateTime now = engine::DateTime::Now();
    const std::string nowText = now.ToString();
    // Written only when nothing is stored; overwriting it would restart the new-user period that
    // IsNewUser measures from this time.
    if (engine::PlayerPrefs::GetString(kFirstLaunch, "").empty())
        engine::PlayerPrefs::SetString(kFirstLaunch, nowText);
    engine::PlayerPrefs::SetString(kLastLaunch, nowText);
    LaunchGameTime = now;
    // Read before the chain starts: the splash asks for a banner straight after this
    // call, and a chain that stops (privacy declined, no online data) never reaches its end.
    {
        StoragerManager& store = StoragerManager::Instance();
        _removedAd = store.GetInt(store.vk_removedad, 0) == 1;
    }
    // The scene object itself marks a started SDK. Everything above this test runs on each call,
    // everything below only when the object does not exist.
    if (engine::GameObject::Find("VeskoSDK")) return;
    engine::GameObject* sdkObj = engine::GameObject::Create("VeskoSDK");
    LogSDK("VKSDKManager.Init version = " + SDKConfig::Version() + " GameName:" + SDKConfig::GameName());
    // Set before InitSDK so that the platform's Init and the chain already log under the chosen
    // setting. IsLog also causes the first read of the build parameters.
    engine::Runtime::Current().log().logEnabled = IsLog();
    InitSDK(sdkObj);
}

void VKSDKManager::InitGameLoder() {
    if (engine::GameObject::Find("GameLoader")) return;
    engine::GameObject* loader = engine::GameObject::Create("GameLoader");
    loader->AddComponent<VeskoFramework::GameLoader>();
    // The server clock is initialised together with the loader, ahead of the platform and the
    // chain, because InitEnd and the advert code take their time from it through Now().
    ServerTime::Instance().Init();
}

// The order matters: the platform is chosen, stored in sdk_, initialised, then the archives, and
// the chain comes last. A null object is logged and leaves the chain at NotStarted.
void VKSDKManager::InitSDK(engine::GameObject* sdkObj) {
    if (!sdkObj) {
        LogErrorSDK("VKSDKManager.InitSDK.fail sdkObj = null");
        return;
    }
    VKSDKBase* sdk = sdkObj->AddComponent<VKAndroid>();
    if (SDKConfig::AddEditorComponent()) {
        // The Android component is removed at once instead of at the end of the frame, so the
        // object never carries two working platforms when the editor one is added.
        engine::DestroyImmediate(sdk);
        sdk = sdkObj->AddComponent<VKEditor>();
    }
    // Must be set before InitOnlineData: the stages read sdk_, and with an empty reference each
    // one would take its "no platform" branch and the chain would run straight to its end.
    sdk_ = sdk;
    sdk->Init();
    ArchivesManager::Instance().Init();
    InitOnlineData();
}

// The comparison relies on ChainState being declared in chain order, so a new stage must be placed
// where it runs. Example: at Privacy, a second InitPrivacy is refused (Privacy >= Privacy), while
// InitRealName passes and moves the state on. Stages may be skipped, but none can be entered again
// or backwards.
bool VKSDKManager::Enter(ChainState stage, const char* name) {
    if (chainState_ >= stage) {
        LogSDK(std::string("VKSDKManager.") + name + " ignored: the start-up chain is already past it");
        return false;
    }
    chainState_ = stage;
    return true;
}

void VKSDKManager::InitOnlineData() {
    if (!Enter(ChainState::OnlineData, "InitOnlineData")) return;
    VKSDKBase* sdk = sdk_.get();
    if (!sdk || !sdk->IsUseOnlineData()) return InitPrivacy();
    // The answer comes in a later frame, so the failure branch reads sdk_ again instead of keeping
    // the pointer. If the platform does not allow play without data, the chain stays at OnlineData
    // and listeners learn of it through GetOnlineDataFail; the message is passed to them
    // unchanged.
    sdk->GetOnLineData([this] { InitPrivacy(); },
                       [this](const std::string& message) {
                           VKSDKBase* platform = sdk_.get();
                           if (platform && platform->IsEnterGameNoData()) return InitPrivacy();
                           LogSDK("InitOnlineData.fail " + message);
                           Raise(SDKEvent::GetOnlineDataFail(), "SDKEvent.GetOnlineDataFail", message);
                       });
}

void VKSDKManager::InitPrivacy() {
    if (!Enter(ChainState::Privacy, "InitPrivacy")) return;
    VKSDKBase* sdk = sdk_.get();
    if (!sdk || !sdk->IsPrivacy()) return InitRealName();
    // Only acceptance leads on to InitRealName. A refusal leaves the state at Privacy, so
    // InitComplete is not raised and the login counters do not change.
    ShowPrivacy([this](bool accepted) {
        if (accepted) return InitRealName();
        if (VKSDKBase* platform = sdk_.get()) platform->QuitGame();
        // Without the player's consent the game may not be played; the platforms here
        // leave quitting to their caller.
        LogSDK("VKSDKManager.InitPrivacy the privacy terms were refused; quitting");
        engine::Application::Quit();
    });
}

void VKSDKManager::InitRealName() {
    if (!Enter(ChainState::RealName, "InitRealName")) return;
    VKSDKBase* sdk = sdk_.get();
    if (!sdk || !sdk->IsRealName()) return InitArchive();
    ShowRealName([this] { InitArchive(); });
}

void VKSDKManager::InitArchive() {
    if (!Enter(ChainState::Archive, "InitArchive")) return;
    VKSDKBase* sdk = sdk_.get();
    if (!sdk || !sdk->IsArchive()) return InitEnd();
    // The status and message are ignored: whatever the archive request reports, start-up goes on
    // to InitEnd.
    ArchivesManager::Instance().GetOnlineData(
        [this](VeskoSDKGetArchivesStatue, const std::string&) { InitEnd(); });
}

// Closes the chain: tells the listeners, updates the login statistics, reloads the ad-free switch
// and schedules the automatic interstitial. Enter keeps a repeated completion from counting one
// launch twice.
void VKSDKManager::InitEnd() {
    if (!Enter(ChainState::Ended, "InitEnd")) return;
    // Raised before the counters below change, so a listener that reads them sees the totals of
    // earlier launches, for example 0 login times on the very first one.
    Raise(SDKEvent::InitComplete(), "SDKEvent.InitComplete");

    StoragerManager& store = StoragerManager::Instance();
    const int32_t times = store.GetInt(store.vk_login_times, 0);
    store.SetInt(store.vk_login_times, times + 1);

    // The date is kept without the time of day, so only a change of date adds a login day.
    // Example: three launches on one day add 3 to the login times but 1 to the login days.
    const std::string lastDate = store.GetString(store.vk_cur_login_date);
    const int32_t days = store.GetInt(store.vk_login_days, 0);
    const std::string today = Now().ToString("yyyy-MM-dd");
    if (lastDate != today) {
        store.SetInt(store.vk_login_days, days + 1);
        store.SetString(store.vk_cur_login_date, today);
    }

    // Init read this switch before the chain ran; reading it again takes over what the store holds
    // now that the archive stage is done, before ShowAutoInters tests it.
    _removedAd = store.GetInt(store.vk_removedad, 0) == 1;
    LogSDK("VKSDKManager.InitEnd.times " + std::to_string(times));
    ShowAutoInters();
}

void VKSDKManager::ShowAutoInters() {
    VKSDKBase* sdk = sdk_.get();
    if (!sdk) return;
    const DataStruct::GameConfig* config = sdk->GetGameConfig();
    if (!config || !config->gameStartSpot) return;
    const DataStruct::GameStartSpot& spot = *config->gameStartSpot;
    // New and returning devices have separate switches and delays. Example: newOpen 1, newTime 30,
    // oldOpen 0 schedules the advert 30 seconds ahead on a device whose identifier was created on
    // this launch, and nothing on any other.
    const bool isNew = IsNewUserUUID();
    const int32_t open = isNew ? spot.newOpen : spot.oldOpen;
    const int32_t seconds = isNew ? spot.newTime : spot.oldTime;
    if (open == 0) return;
    // A player who paid to remove adverts, or a build without interstitials, never sees
    // this one either. It goes to the platform without the request counter.
    if (!AutoIntersAllowed()) return;
    // The delayed call holds a Ref instead of a raw pointer, because the platform object can be
    // destroyed during the wait. The gates are asked again when the time is up, since the player
    // may have removed adverts meanwhile.
    engine::Ref<VKSDKBase> platform(sdk);
    VeskoFramework::CoroutineManager::Instance().Delay(static_cast<float>(seconds), [platform] {
        VKSDKBase* p = platform.get();
        if (p && Instance().AutoIntersAllowed()) p->ShowInters(nullptr, "");
    });
}

bool VKSDKManager::AutoIntersAllowed() const {
    if (!SDKConfig::EnableInterAd()) {
        LogSDK("ShowAutoInters fail, SDKConfig.EnableInterAd = false");
        return false;
    }
    if (_removedAd) {
        LogSDK("ShowAutoInters fail, _removedAd = True");
        return false;
    }
    return true;
}

VKSDKBase* VKSDKManager::GetSDK() const {
    return sdk_.get();
}

// The shared pointer stays with the manager and the caller only borrows the raw one. Without a
// platform it returns null and caches nothing, so a call after start-up can still succeed.
VKFileBase* VKSDKManager::GetFile() {
    if (!file_) {
        VKSDKBase* sdk = sdk_.get();
        if (!sdk) return nullptr;
        file_ = sdk->GetFile();
    }
    return file_.get();
}

engine::DateTime VKSDKManager::Now() const {
    return ServerTime::Instance().Now();
}

// When the "BuildParameter" resource is readable it decides alone, and only the value 1 means on;
// SDKConfig is asked only without it. IsAbroad follows the same rule.
bool VKSDKManager::IsLog() {
    const DataStruct::BuildParameter* p = GetBuildParameter();
    return p ? p->isLog == 1 : SDKConfig::IsLog();
}

bool VKSDKManager::IsAbroad() {
    const DataStruct::BuildParameter* p = GetBuildParameter();
    return p ? p->abroad == 1 : SDKConfig::IsAbroad();
}

// Has three lasting outcomes: parsed values are cached and returned from then on, a damaged
// resource answers null without another read, and a missing one answers null but is looked for
// again on the next call.
const DataStruct::BuildParameter* VKSDKManager::GetBuildParameter() {
    if (_buildParameter) return &*_buildParameter;
    if (buildParameterDamaged_) return nullptr;
    try {
        auto text = engine::Resources::Load<engine::TextAsset>("BuildParameter");
        if (!text) return nullptr;
        // Assigned only once parsing has succeeded; if it throws, the optional stays empty and the
        // catch below records the damage.
        _buildParameter = engine::JsonUtility::FromJson<DataStruct::BuildParameter>(text->text());
    } catch (const std::exception& e) {
        // A damaged resource counts as a missing one: the SDKConfig settings apply. It
        // does not mend itself while the game runs, so it is read and reported once.
        buildParameterDamaged_ = true;
        LogErrorSDK(std::string("VKSDKManager.GetBuildParameter.fail ") + e.what());
        return nullptr;
    }
    return &*_buildParameter;
}

// Goes directly to PlayerPrefs, taking only the key names from StoragerManager. GetCurLevel and
// GetLevelModel must read from the same place; before the first report they answer level 1 and an
// empty model.
void VKSDKManager::SetLevel(int32_t level, const std::string& model) {
    StoragerManager& store = StoragerManager::Instance();
    engine::PlayerPrefs::SetInt(store.vk_cur_level, level);
    engine::PlayerPrefs::SetString(store.vk_cur_level_model, model);
}

int32_t VKSDKManager::GetCurLevel() {
    return engine::PlayerPrefs::GetInt(StoragerManager::Instance().vk_cur_level, 1);
}

std::string VKSDKManager::GetLevelModel() {
    return engine::PlayerPrefs::GetString(StoragerManager::Instance().vk_cur_level_model, "");
}

engine::TimeSpan VKSDKManager::GetTimeFromFirstLaunchToNow() {
    const std::string text = engine::PlayerPrefs::GetString(kFirstLaunch, "");
    // Zero covers both a missing and an unreadable record, so callers cannot tell these from a
    // launch that has only just happened.
    if (text.empty()) return engine::TimeSpan::Zero;
    engine::DateTime first;
    if (!engine::DateTime::TryParse(text, first)) {
        LogErrorSDK("VKSDKManager.GetTimeFromFirstLaunchToNow.fail unreadable " + std::string(kFirstLaunch) +
                    " '" + text + "'");
        return engine::TimeSpan::Zero;
    }
    return Now() - first;
}

bool VKSDKManager::IsNewUserUUID() const {
    VKSDKBase* sdk = sdk_.get();
    return !sdk || sdk->IsNewUserUUID();
}

void VKSDKManager::SaveImageToAlbum(std::shared_ptr<engine::Texture2D> texture, std::function<void()> suc,
                                    std::function<void(const std::string&)> fail) {
    if (!texture) {
        if (fail) fail("texture is null");
        return;
    }
    VKSDKBase* sdk = sdk_.get();
    if (!sdk) {
        if (fail) fail("VKSDKManager.SaveImageToAlbum: the SDK has not started");
        return;
    }
    sdk->SaveImageToAlbum(std::move(texture), std::move(suc), std::move(fail));
}

// The switch is set before the banner is hidden, so new banner requests are already refused.
// HideBanner does not test _removedAd and therefore still reaches the platform.
void VKSDKManager::RemoveAD() {
    _removedAd = true;
    StoragerManager& store = StoragerManager::Instance();
    store.SetInt(store.vk_removedad, 1);
    HideBanner();
}

void VKSDKManager::ShowPrivacy(std::function<void(bool)> result) {
    const std::string path = PanelPath(SDKConfig::PrivacyPanel(), "SDKPrefabs/Privacy/PrivacyLSPanel",
                                       "SDKPrefabs/Privacy/PrivacyPPanel");
    // Any answer other than OK, including closing the dialog, leads to the confirmation, whose
    // answer is final. Example: declined and then confirmed gives result(true); declined twice
    // gives result(false).
    OpenDialog(path, [this, result](const std::any& answer) {
        if (VeskoFramework::ToUIResult(answer) == VeskoFramework::UIResult::OK) {
            if (result) result(true);
            return;
        }
        ShowPrivacyConfirm(result);
    });
}

void VKSDKManager::ShowPrivacyConfirm(std::function<void(bool)> result) {
    const std::string path =
        PanelPath(SDKConfig::PrivacyConfirmPanel(), "SDKPrefabs/Privacy/PrivacyConfirmLSPanel",
                  "SDKPrefabs/Privacy/PrivacyConfirmPPanel");
    OpenDialog(path, [result](const std::any& answer) {
        if (result) result(VeskoFramework::ToUIResult(answer) == VeskoFramework::UIResult::OK);
    });
}

void VKSDKManager::ShowRealName(std::function<void()> suc) {
    const std::string path = PanelPath(SDKConfig::RealNamePanel(), "SDKPrefabs/RealName/RealNameLSPanel",
                                       "SDKPrefabs/RealName/RealNamePPanel");
    OpenDialog(path, [suc](const std::any&) {
        if (suc) suc();
    });
}

bool VKSDKManager::OpenDialog(const std::string& path, VeskoFramework::DialogCallback closed) {
    try {
        // Null: a dialog of this path is open already (the menu's consent while the chain's
        // is up, say); that one's answer is the one that counts.
        return VeskoFramework::DialogManager::Instance().Create(path, std::move(closed)) != nullptr;
    } catch (const std::exception& e) {
        LogErrorSDK("VKSDKManager.OpenDialog.fail " + path + ": " + e.what());
        return false;
    }
}

void VKSDKManager::ShowBanner(const engine::Rect& rect) {
    VKSDKBase* sdk = sdk_.get();
    if (!SDKConfig::EnableBanner()) return LogSDK("ShowBanner fail, SDKConfig.EnableBanner = false");
    if (!sdk || !sdk->IsOpenBanner()) return LogSDK("ShowBanner fail, IsOpenBanner = false");
    if (_removedAd) return LogSDK("ShowBanner fail, _removedAd = True");
    CountRequest(StoragerManager::Instance().bannerTime);
    // Only requests that passed the gates are counted. Two requests make this 2, but a single
    // HideBanner sets it back to 0, so shows and hides need not be paired.
    _showBanner += 1;
    sdk->ShowBanner(rect);
}

void VKSDKManager::HideBanner() {
    VKSDKBase* sdk = sdk_.get();
    if (!SDKConfig::EnableBanner() || !sdk || !sdk->IsOpenBanner()) return;
    _showBanner = 0;
    sdk->HideBanner();
}

// A true result also promises that sdk_ is set, and the interstitial methods rely on that when
// they use sdk_.get() without a test of their own. Keep the null check here if the gates change.
bool VKSDKManager::IntersGates(const char* entry) {
    VKSDKBase* sdk = sdk_.get();
    if (!SDKConfig::EnableInterAd()) {
        LogSDK(std::string(entry) + " fail, SDKConfig.EnableInterAd = false");
        return false;
    }
    if (!sdk || !sdk->IsOpneInters()) {
        LogSDK(std::string(entry) + " fail, IsOpneInters = false");
        return false;
    }
    return true;
}

void VKSDKManager::ShowInters(std::function<void(bool)> complate, const std::string& scene) {
    if (!IntersGates("ShowInters")) return;
    if (_removedAd) return LogSDK("ShowInters fail, _removedAd = True");
    // Counted only after all gates have passed. The pause, finish and other variants below do not
    // touch this counter.
    CountRequest(StoragerManager::Instance().intersTime);
    sdk_.get()->ShowInters(std::move(complate), scene);
}

void VKSDKManager::ShowIntersByPause(int32_t level, std::function<void(bool)> complate,
                                     const std::string& scene) {
    if (!IntersGates("ShowIntersByPause")) return;
    if (_removedAd) return;
    sdk_.get()->ShowIntersByPause(level, std::move(complate), scene);
}

void VKSDKManager::ShowIntersByFinish(int32_t level, std::function<void(bool)> complate,
                                      const std::string& scene) {
    if (!IntersGates("ShowIntersByFinish")) return;
    if (_removedAd) return LogSDK("ShowIntersByFinish fail, _removedAd = True");
    sdk_.get()->ShowIntersByFinish(level, std::move(complate), scene);
}

void VKSDKManager::ShowInsterByOther(int32_t level, std::function<void(bool)> complate,
                                     const std::string& scene) {
    if (!IntersGates("ShowInsterByOther")) return;
    VKSDKBase* sdk = sdk_.get();
    // Tested before _removedAd, so a closed "other" gate answers complate(false) even to a player
    // who has removed adverts.
    if (!sdk->IsOpneOtherInters()) {
        LogSDK("ShowInsterByOther fail, IsOpneOtherInters = false");
        if (complate) complate(false);
        return;
    }
    if (_removedAd) return LogSDK("ShowInsterByOther fail, _removedAd = True");
    sdk->ShowInsterByOther(level, std::move(complate), scene);
}

void VKSDKManager::ShowReward(std::function<void()> suc, std::function<void()> fail) {
    ShowReward("", std::move(suc), std::move(fail));
}

void VKSDKManager::ShowReward(const std::string& scene, std::function<void()> suc,
                              std::function<void()> fail) {
    // The free path needs no platform, shows no loading panel and counts no request. With
    // IsFreeReward off, it takes both removed adverts and CanFreeGetRewardRemoveAd.
    if (SDKConfig::IsFreeReward() || (_removedAd && SDKConfig::CanFreeGetRewardRemoveAd())) {
        // Guarded so that an exception from the game's callback does not keep RewardClose from
        // being raised.
        if (suc) engine::Guard("VKSDKManager.ShowReward success callback", suc);
        Raise(SDKEvent::RewardClose(), "SDKEvent.RewardClose", true);
        return;
    }
    VKSDKBase* sdk = sdk_.get();
    if (!sdk) {
        // Nothing can show the video: the player hears of it as of any failed video.
        LogSDK("VKSDKManager.ShowReward fail: the SDK has not started");
        VeskoFramework::AlertManager::Instance().Show(kRewardFailText, 1.6f);
        if (fail) fail();
        return;
    }
    // The platform answers once per video; a second answer (a host that reports twice, a
    // late answer after the next video started) finds the wrappers spent and pays nothing.
    auto answered = std::make_shared<bool>(false);
    // Both wrappers share one flag, so the first answer of either kind wins: a failure reported
    // after a success does nothing. The flag is set before the callback runs, so an answer
    // arriving from inside it is refused too.
    Action success = [answered, suc = std::move(suc)] {
        if (std::exchange(*answered, true)) return;
        VeskoFramework::AlertManager::Instance().HideLoading();
        if (suc) suc();
    };
    Action failure = [answered, fail = std::move(fail)] {
        if (std::exchange(*answered, true)) return;
        VeskoFramework::AlertManager& alerts = VeskoFramework::AlertManager::Instance();
        alerts.Show(kRewardFailText, 1.6f);
        alerts.HideLoading();
        if (fail) fail();
    };
    // Shown before the platform is asked, because the platform may answer inside the call; opened
    // afterwards, the panel would appear once the answer had already tried to hide it.
    VeskoFramework::AlertManager::Instance().ShowLoading(7, {});
    CountRequest(StoragerManager::Instance().rewardTime);
    StartShowRewardAdTime = Now();
    sdk->ShowReward(scene, std::move(success), std::move(failure));
}

// Goes by hours since the first launch, unlike IsNewUserUUID, which goes by the device identifier.
// Example: with new_user_ad_time 24, a player is new at 23.5 hours and no longer at exactly 24.
// Without the online rule nobody is new.
bool VKSDKManager::IsNewUser() {
    VKSDKBase* sdk = sdk_.get();
    const DataStruct::GameConfig* config = sdk ? sdk->GetGameConfig() : nullptr;
    if (!config || !config->user_ad_rule) return false;
    return GetTimeFromFirstLaunchToNow().TotalHours() < config->user_ad_rule->new_user_ad_time;
}

// A key not stored yet reads as 0, so the first request stores 1.
void VKSDKManager::CountRequest(const std::string& key) {
    StoragerManager& store = StoragerManager::Instance();
    store.SetInt(key, store.GetInt(key, 0) + 1);
}

}  // namespace VeskoSDK
