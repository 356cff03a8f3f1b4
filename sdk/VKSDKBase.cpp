/*
 * Supplies the default platform behaviour: identity, login, advert pacing and a few choices kept
 * in PlayerPrefs, with host operations such as banners and recording reduced to a log line. Init
 * loads or creates the user id, which GetHttpHeader sends with the login request. GetOnLineData
 * makes that request and OnLoginAnswer keeps the parsed answer in _loginData. GetGameConfig then
 * exposes its configuration to the advert, age, privacy and tracking queries, which have an answer
 * ready for the time before login, when it is null.
 */
#include "sdk/VKSDKBase.h"

#include <charconv>
#include <fstream>

#include "engine/core/GameObject.h"
#include "engine/core/Guard.h"
#include "engine/core/JsonUtility.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Reflect.h"
#include "framework/utility/UtilityDateTime.h"
#include "framework/utility/UtilityDebug.h"
#include "framework/utility/UtilityEcryption.h"
#include "framework/utility/UtilityRandom.h"
#include "sdk/SDKEvent.h"
#include "sdk/VKEditorConfig.h"
#include "sdk/VKFileBase.h"
#include "sdk/VKiOSConfig.h"
#include "sdk/services/storage/StoragerManager.h"

namespace VeskoSDK {

VESKO_REGISTER(VKSDKBase);

namespace {
using VeskoFramework::Utility::Debug::LogSDK;
constexpr const char* kUuidKey = "vesko_sdk_openid_uuid";
constexpr const char* kUserTagKey = "vk_userTag";
constexpr const char* kCanLevelTrackKey = "CanLevelTrack";
// CreateUID draws its index against the length of this set, 62, so a change here must change that
// bound too.
constexpr const char* kUuidChars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// The whole text as a decimal integer.
std::optional<int32_t> ParseInt(const std::string& text) {
    int32_t value = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character that doesn't fit, so the end test rejects "50%" and
    // "50 " instead of reading 50. Numbers beyond the int32 range set ec and fail as well.
    if (ec != std::errc() || p != end || text.empty()) return std::nullopt;
    return value;
}

// C#'s modulo: the sign follows the dividend; a divisor of 0 leaves the dividend (as the
// counting rule expects: only a counter of 0 passes then).
int32_t Mod(int32_t a, int32_t b) {
    if (b == 0) return a;
    // The smallest int32 divided by -1 overflows, which is undefined for % in C++; the remainder
    // by -1 is 0 for every dividend, so it is answered without dividing.
    if (b == -1) return 0;
    return a % b;
}

// The operating system's machine identifier, read once per process.
std::string MachineId() {
    // The second path is tried when the first can't be opened or starts with an empty line; with
    // neither, the result is empty.
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        std::ifstream in(path);
        std::string id;
        if (in && std::getline(in, id) && !id.empty()) return id;
    }
    return {};
}

// An empty text counts as blank too, since the search finds nothing in it.
bool IsBlank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}
}  // namespace

void VKSDKBase::Awake() {
    // The object has to outlive scene changes because it holds the login data and the advert
    // counters.
    engine::DontDestroyOnLoad(gameObject());
}

void VKSDKBase::Init() {
    // The preference is stored inverted, 0 for on and 1 for off, so a player without a saved
    // choice starts with vibration on. SetIsOpenVibrate writes the same encoding.
    _isOpenVibrate = engine::PlayerPrefs::GetInt(StoragerManager::Instance().switchVibrateKey, 0) == 0;
    CreateUID();
}

std::string VKSDKBase::GetUMID() {
    return VKEditorConfig::UMID();
}
int32_t VKSDKBase::GetGameVersion() {
    return VKEditorConfig::GameVersion();
}
std::string VKSDKBase::GetPlatformString() {
    return VKEditorConfig::PlatformString();
}
std::string VKSDKBase::GetPlatform() {
    return VKEditorConfig::Platform();
}
int32_t VKSDKBase::GetRuntimePlatform() {
    return 11;
}
// Empty until Init has run CreateUID, so Init must come before a request that sends the uuid
// header.
std::string VKSDKBase::GetUUID() {
    return _uuid;
}

std::string VKSDKBase::GetOpenId() {
    // The machine id is a stable secret of the installation: what leaves the device is a
    // digest of it, as the engine the system was written for reports its device id.
    static const std::string id = [] {
        // Runs on the first call only. An empty result is kept as well, and the openid header is
        // then empty for the rest of the process.
        const std::string machine = MachineId();
        return machine.empty() ? std::string() : VeskoFramework::Utility::Ecryption::MD5HashString(machine);
    }();
    return id;
}

bool VKSDKBase::IsUseOnlineData() {
    return VKEditorConfig::NeedOnlineData();
}

bool VKSDKBase::IsPrivacy() {
    StoragerManager& store = StoragerManager::Instance();
    // A stored 1 settles the question before the configuration is looked at. Otherwise the step is
    // shown only when a configuration exists and its isprotocol isn't 1, so the answer before
    // login is false.
    if (store.GetInt(store.vk_isPrivacy, 0) == 1) return false;
    const DataStruct::GameConfig* config = GetGameConfig();
    return config && config->isprotocol != 1;
}

bool VKSDKBase::IsRealName() {
    StoragerManager& store = StoragerManager::Instance();
    // Works as IsPrivacy does: a stored 1 ends the check, and without a configuration nothing is
    // asked.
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

void VKSDKBase::ShowBanner(const engine::Rect&) {
    LogSDK("ShowBanner");
}

void VKSDKBase::HideBanner() {
    LogSDK("HideBanner");
}

void VKSDKBase::ShowInters(Complete complate, const std::string& scene) {
    // The base only keeps the callback for later and doesn't call it here; a new request replaces
    // the one held before.
    InterstitialCallback = std::move(complate);
    LogSDK("ShowInters.scene" + scene);
}

void VKSDKBase::ShowIntersByPause(int32_t, Complete complate, const std::string& scene) {
    InterstitialCallback = std::move(complate);
    LogSDK("ShowIntersByPause.scene" + scene);
}

void VKSDKBase::ShowIntersByFinish(int32_t, Complete complate, const std::string& scene) {
    InterstitialCallback = std::move(complate);
    LogSDK("ShowIntersByFinish.scene" + scene);
}

void VKSDKBase::ShowInsterByOther(int32_t, Complete complate, const std::string& scene) {
    InterstitialCallback = std::move(complate);
    LogSDK("ShowInsterByOther.scene" + scene);
}

// Decides whether an interstitial may show now, in one of two ways. With an interval of 12 or more
// only the elapsed time counts, whatever the type; below 12, "pause" and "finish" requests are
// counted separately and other types pass.
bool VKSDKBase::CheckCanShowSpot(const std::string& type, int32_t level) {
    _curLevel = level;
    LogSDK("spot level:" + std::to_string(level));
    const DataStruct::GameConfig* config = GetGameConfig();
    // Without the pacing record the request goes through, as without any of its parts.
    if (!config || !config->ad_interval) {
        LogSDK("插屏check：err");
        return true;
    }
    const DataStruct::SpotOnlineData& pacing = *config->ad_interval;
    const int64_t now = VeskoFramework::Utility::DateTime::GetTimeStampSecond();
    if (pacing.interval >= 12) {
        // With an interval of 30 and the last pass at second 1000, a request at 1029 is refused
        // and one at 1030 passes. Only a pass moves the time, so refused requests don't extend the
        // wait.
        if (now - _lastSpotTime >= pacing.interval) {
            _lastSpotTime = now;
            return true;
        }
        LogSDK("插屏限制：没到最小间隔时间" + std::to_string(pacing.interval));
        return false;
    }
    const bool pause = type == "pause";
    if (!pause && type != "finish") return true;
    // Entry 0 of rates holds the pause rule and entry 1 the finish rule. A list too short for its
    // entry lets the request through without counting it.
    const size_t entry = pause ? 0 : 1;
    if (!pacing.rates || pacing.rates->size() <= entry) {
        LogSDK("插屏check：err");
        return true;
    }
    const DataStruct::SpotOnlineDetail& rule = (*pacing.rates)[entry];
    int32_t& counter = pause ? _pauseSpotCount : _finishSpotCount;
    // Refused requests count too: with a rate of 3, the 3rd, 6th and 9th get past this test. A
    // rate of 1 lets each one past; a rate of 0 refuses, since Mod then returns the counter
    // itself.
    counter += 1;
    if (Mod(counter, rule.rate) != 0) {
        LogSDK(std::string(pause ? "插屏限制：没到暂停间隔次数" : "插屏限制：没到结束间隔次数") +
               std::to_string(rule.rate));
        return false;
    }
    // A level of -1 skips the level rule. A request refused here has still used its turn: with
    // rate 3, index 5 and level 4, the 3rd request fails and the next chance is the 6th.
    return _curLevel == -1 || _curLevel >= rule.index;
}

// Steps through the comma-separated spots list, one entry per call, and turns the entry into a
// kind. With channel "wx" and spots "wxv,wxicon,wx", successive calls give 1, 2, 0 and then 1
// again.
int32_t VKSDKBase::GetIntersType() {
    int32_t kind = 0;
    const DataStruct::GameConfig* config = GetGameConfig();
    if (config && config->spots && !config->spots->empty()) {
        std::vector<std::string> entries;
        std::string::size_type start = 0;
        const std::string& spots = *config->spots;
        while (true) {
            const auto comma = spots.find(',', start);
            // The piece after the last comma is added before the loop ends, so entries has at
            // least one element and the modulo below never divides by zero. Empty pieces are kept
            // and take a turn that gives kind 0.
            entries.push_back(
                spots.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        const std::string& entry = entries[static_cast<size_t>(_spotCount) % entries.size()];
        const std::string channel = GetIntersTypeChannel();
        // The "v" form is tested first, so an entry that contains both forms gives 1.
        if (entry.find(channel + "v") != std::string::npos)
            kind = 1;
        else if (entry.find(channel + "icon") != std::string::npos)
            kind = 2;
    }
    // Advances even without a configuration, so the first entry used after login needn't be the
    // first in the list.
    _spotCount += 1;
    return kind;
}

bool VKSDKBase::IsLoadInters() {
    return true;
}

void VKSDKBase::ShowReward(const std::string&, Action suc, Action fail) {
    // Clears the result of the previous video before the new callbacks are stored.
    IsRewardSuc = false;
    RewardAdSuc = std::move(suc);
    RewardAdFail = std::move(fail);
}

void VKSDKBase::ShowReward(const std::string& scene, Action suc, Action fail, bool) {
    // The qualified name selects this class's version directly, so the call doesn't go to a
    // subclass's override.
    VKSDKBase::ShowReward(scene, std::move(suc), std::move(fail));
}

void VKSDKBase::ReloadReward() {
    LogSDK("ReloadReward");
}

bool VKSDKBase::IsLoadReward() {
    return true;
}

void VKSDKBase::ShowCustomAd(int32_t, int32_t, int32_t, int32_t) {
    LogSDK("ShowCustomAd");
}

void VKSDKBase::HideCustomAd() {
    LogSDK("HideCustomAd");
}

bool VKSDKBase::IsOpenBanner() {
    const DataStruct::GameConfig* config = GetGameConfig();
    // Without a configuration the advert counts as open; with one, only the value 1 opens it. The
    // two interstitial queries below follow the same rule.
    return !config || config->ad_offer == 1;
}

bool VKSDKBase::IsOpneInters() {
    const DataStruct::GameConfig* config = GetGameConfig();
    return !config || config->ad_icon == 1;
}

bool VKSDKBase::IsOpneOtherInters() {
    const DataStruct::GameConfig* config = GetGameConfig();
    return !config || config->otherspot == 1;
}

void VKSDKBase::GetOnLineDataSuc(Action suc, Fail) {
    LogSDK("SDK.GetOnLineDataSuc");
    // Every platform answers a login with exactly one callback: the base, a working
    // platform of its own, answers success here.
    if (suc) engine::Guard("VKSDKBase.GetOnLineData success callback", suc);
}

void VKSDKBase::GetOnLineDataComplete(bool) {
    LogSDK("SDK.GetOnLineDataComplete");
}

void VKSDKBase::StartRecord(Action, Action) {
    LogSDK("SDK.StartRecord");
}

void VKSDKBase::StopRecord(Action, Action) {
    LogSDK("SDK.StopRecord");
}

void VKSDKBase::ShareRecord(Action, Fail, Action) {
    LogSDK("SDK.ShareRecord");
}

void VKSDKBase::OpenCustomerServicePage(Complete) {
    LogSDK("SDK.OpenCustomerServicePage");
}

int32_t VKSDKBase::GetAge() {
    const DataStruct::GameConfig* config = GetGameConfig();
    // The range test guards the index into _ages; a missing configuration or a value outside 0 to
    // 2 gives the last entry.
    if (config && config->AgeAppropriate >= 0 && config->AgeAppropriate <= 2)
        return _ages[static_cast<size_t>(config->AgeAppropriate)];
    return _ages.back();
}

void VKSDKBase::QuitGame() {}

void VKSDKBase::GetOnLineData(Action suc, Fail fail) {
    const std::string path =
        "mini/login/login?dataVersion=0&gameVersion=" + std::to_string(GetGameVersion()) +
        "&newArchiveVersion=1";
    // The answer arrives later, when this component may be gone, so the callbacks hold a Ref and
    // test it before using the platform. The caller's fail doesn't depend on the platform and is
    // called without that test.
    engine::Ref<VKSDKBase> self(this);
    VeskoFramework::HttpManager::Instance().Get1(
        path,
        [self, suc, fail](const std::string& text) {
            if (VKSDKBase* platform = self.get()) platform->OnLoginAnswer(text, suc, fail);
        },
        [self, fail](const std::string& error) {
            if (fail) engine::Guard("VKSDKBase.GetOnLineData fail callback", [&] { fail(error); });
            if (VKSDKBase* platform = self.get()) platform->GetOnLineDataComplete(false);
        },
        GetHttpHeader(), 1, 0);
}

// Turns the login response into one of two sequences. Failure calls fail and then
// GetOnLineDataComplete(false); success stores the data, then runs GetOnLineDataSuc,
// GetOnLineDataComplete(true) and the event, in that order.
void VKSDKBase::OnLoginAnswer(const std::string& text, const Action& suc, const Fail& fail) {
    // The message differs by cause: a blank or refused answer passes on the response text itself,
    // a parsing error the exception's message.
    auto failWith = [&](const std::string& message) {
        if (fail) engine::Guard("VKSDKBase.GetOnLineData fail callback", [&] { fail(message); });
        GetOnLineDataComplete(false);
    };
    DataStruct::LoginRepon answer;
    try {
        if (IsBlank(text)) return failWith(text);
        answer = engine::JsonUtility::FromJson<DataStruct::LoginRepon>(text);
    } catch (const std::exception& e) {
        LogSDK(std::string("GetOnLineData") + e.what());
        return failWith(e.what());
    }
    // A success without a configuration brings nothing to keep: it fails as a refusal does.
    if (answer.code != 200 || !answer.data) return failWith(text);

    // Must come before the callbacks below, since code they run may read the new configuration
    // through GetGameConfig.
    _loginData = *answer.data;
    // The first tag received is kept: a later login doesn't replace one already stored.
    // GetHttpHeader sends it with the requests that follow.
    if (engine::PlayerPrefs::GetString(kUserTagKey, "").empty() && _loginData->userTag)
        engine::PlayerPrefs::SetString(kUserTagKey, *_loginData->userTag);
    GetOnLineDataSuc(suc, fail);
    // Runs as soon as GetOnLineDataSuc returns, so it doesn't wait for an override that answers
    // later.
    GetOnLineDataComplete(true);
    // Listeners get a reference to this copy, which stays valid even if one of them causes
    // _loginData to be replaced during the event.
    const DataStruct::LoginData data = *_loginData;
    if (!SDKEvent::GetOnlineDataSuc().IsNull())
        engine::Guard("SDKEvent.GetOnlineDataSuc", [&] { SDKEvent::GetOnlineDataSuc().Invoke(data); });
}

// The advert ids come from VKiOSConfig, unlike the identity getters above, which read
// VKEditorConfig.
std::string VKSDKBase::GetTopOnId() {
    return VKiOSConfig::TopOnId();
}
std::string VKSDKBase::GetTopOnKey() {
    return VKiOSConfig::TopOnKey();
}
std::string VKSDKBase::GetTopOnBannerId() {
    return VKiOSConfig::TopOnBannerId();
}
std::string VKSDKBase::GetTopOnInterId() {
    return VKiOSConfig::TopOnIntersId();
}
std::string VKSDKBase::GetTopOnRewardId() {
    return VKiOSConfig::TopOnRewardId();
}

bool VKSDKBase::LevelTrack() {
    const DataStruct::GameConfig* config = GetGameConfig();
    // Compares text, so only exactly "100" counts; "100 " or "0100" doesn't.
    return config && config->trackNum && *config->trackNum == "100";
}

void VKSDKBase::VibrateShort() {
    if (!_isOpenVibrate) LogSDK("isOpenVibrate = False");
}

void VKSDKBase::VibrateLong() {
    if (!_isOpenVibrate) LogSDK("isOpenVibrate = False");
}

void VKSDKBase::Share(const std::string& location, Complete) {
    LogSDK("VKSDKBase.Share.location: " + location);
}

void VKSDKBase::Invite(Complete) {
    LogSDK("VKSDKBase.Invite ");
}

void VKSDKBase::QueryInviteData(std::function<void(const std::vector<DataStruct::InviteDataList>&)>) {
    LogSDK("VKSDKBase.QueryInviteData");
}

void VKSDKBase::GetUserInfo(std::function<void(const DataStruct::UserInfo&)>,
                            std::function<void(int32_t, const std::string&)>) {
    LogSDK("SDK.GetUserInfo");
}

// Makes a new object on each call, owned by whoever holds the returned pointer.
std::shared_ptr<VKFileBase> VKSDKBase::GetFile() {
    return std::make_shared<VKFileBase>();
}

void VKSDKBase::SaveImageToAlbum(std::shared_ptr<engine::Texture2D>, Action, Fail) {
    LogSDK("SDK.SaveImageToAlbum");
}

std::string VKSDKBase::GetIntersTypeChannel() {
    return "wx";
}

int32_t VKSDKBase::GetModelLevel() {
    return 0;
}

// Null until a login answer with a configuration has been stored. The pointer leads into
// _loginData, so fetch it anew instead of keeping it across a login.
const DataStruct::GameConfig* VKSDKBase::GetGameConfig() const {
    if (!_loginData || !_loginData->gameConfig) return nullptr;
    return &*_loginData->gameConfig;
}

const DataStruct::ClassAscribeto* VKSDKBase::GetAscribeto() const {
    const DataStruct::GameConfig* config = GetGameConfig();
    return config && config->ascribeto ? &*config->ascribeto : nullptr;
}

void VKSDKBase::SetIsOpenVibrate(bool on) {
    _isOpenVibrate = on;
    engine::PlayerPrefs::SetInt(StoragerManager::Instance().switchVibrateKey, on ? 0 : 1);
}

void VKSDKBase::SetCanLevelTrack() {
    // The draw is made once and then kept, so a player stays in the same group from run to run.
    if (engine::PlayerPrefs::HasKey(kCanLevelTrackKey)) return;
    int32_t track = 0;
    const DataStruct::GameConfig* config = GetGameConfig();
    if (config && config->trackNum) {
        // The text is taken as a percentage: with "30", a draw below 30 gives 1. Text that isn't a
        // whole number leaves 0.
        if (std::optional<int32_t> percent = ParseInt(*config->trackNum))
            track = VeskoFramework::Utility::Random::GetRandom(0, 100) < *percent ? 1 : 0;
    }
    // Writes 0 even when no configuration is there, and the key test above then blocks another
    // draw; call this after the login answer.
    engine::PlayerPrefs::SetInt(kCanLevelTrackKey, track);
}

VeskoFramework::HttpHeader VKSDKBase::GetHttpHeader() {
    VeskoFramework::HttpHeader header;
    header["Content-Type"] = "application/json";
    header["channel"] = GetPlatformString();
    header["platform"] = GetPlatform();
    header["umid"] = GetUMID();
    header["uuid"] = GetUUID();
    header["device"] = "";
    header["openid"] = GetOpenId();
    // Empty on the first login, until OnLoginAnswer has stored a tag.
    header["userTag"] = engine::PlayerPrefs::GetString(kUserTagKey, "");
    return header;
}

// Reuses the stored id, or makes a new one of 32 random characters and saves it. Whether one was
// found also decides _isNewUser, so a player whose preferences were cleared counts as new.
void VKSDKBase::CreateUID() {
    _uuid = engine::PlayerPrefs::GetString(kUuidKey, "");
    if (!_uuid.empty()) {
        _isNewUser = false;
        return;
    }
    _isNewUser = true;
    std::string id(32, '0');
    // Valid indexes run from 0 to 61, so this relies on GetRandom leaving out its upper bound.
    for (char& c : id) c = kUuidChars[VeskoFramework::Utility::Random::GetRandom(0, 62)];
    _uuid = id;
    engine::PlayerPrefs::SetString(kUuidKey, _uuid);
}

}  // namespace VeskoSDK
