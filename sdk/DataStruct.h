#pragma once
// The SDK's JSON records: the build parameters packaged with the game and the login
// answer with the online game configuration. Each JSON key is the field's name; keys
// the text leaves out keep the field's initial value, keys a record does not declare are
// ignored, and null (std::nullopt) stands for "no value" where the server may send none.
// Fields that nothing here reads are still part of the records the server sends.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/TypeBuilder.h"

namespace VeskoSDK {

struct DataStruct {
    DataStruct() = delete;

    // The text resource "BuildParameter".
    struct BuildParameter {
        VESKO_RECORD(BuildParameter)
        bool isAAB = false;
        bool release = false;
        int32_t isLog = 0;   // 1: logging on; anything else: off
        int32_t abroad = 0;  // 1: a build for markets abroad
        int32_t buildNumber = 0;
        std::string versionName;
        std::string versionCode;
        static void Reflect(engine::TypeBuilder<BuildParameter>& t) {
            t.Field("isAAB", &BuildParameter::isAAB)
                .Field("release", &BuildParameter::release)
                .Field("isLog", &BuildParameter::isLog)
                .Field("abroad", &BuildParameter::abroad)
                .Field("buildNumber", &BuildParameter::buildNumber)
                .Field("versionName", &BuildParameter::versionName)
                .Field("versionCode", &BuildParameter::versionCode);
        }
    };

    struct SpotOnlineDetail {
        VESKO_RECORD(SpotOnlineDetail)
        int32_t rate = 3;
        std::string name;
        int32_t index = 1;
        static void Reflect(engine::TypeBuilder<SpotOnlineDetail>& t) {
            t.Field("rate", &SpotOnlineDetail::rate)
                .Field("name", &SpotOnlineDetail::name)
                .Field("index", &SpotOnlineDetail::index);
        }
    };

    // Interstitial pacing.
    struct SpotOnlineData {
        VESKO_RECORD(SpotOnlineData)
        int32_t interval = 15;
        int32_t pause = 4;
        int32_t rate = 5;
        int32_t result = 2;
        int32_t resume = 30;
        std::optional<std::vector<SpotOnlineDetail>> rates;
        static void Reflect(engine::TypeBuilder<SpotOnlineData>& t) {
            t.Field("interval", &SpotOnlineData::interval)
                .Field("pause", &SpotOnlineData::pause)
                .Field("rate", &SpotOnlineData::rate)
                .Field("result", &SpotOnlineData::result)
                .Field("resume", &SpotOnlineData::resume)
                .Field("rates", &SpotOnlineData::rates);
        }
    };

    // Attribution switches.
    struct ClassAscribeto {
        VESKO_RECORD(ClassAscribeto)
        int32_t ckcount = 0;
        int32_t isopen = 0;
        int32_t lvcount = 0;
        int32_t adcount = 0;
        int32_t isOpenGravity = 0;
        int32_t isOpenTenjin = 0;
        static void Reflect(engine::TypeBuilder<ClassAscribeto>& t) {
            t.Field("ckcount", &ClassAscribeto::ckcount)
                .Field("isopen", &ClassAscribeto::isopen)
                .Field("lvcount", &ClassAscribeto::lvcount)
                .Field("adcount", &ClassAscribeto::adcount)
                .Field("isOpenGravity", &ClassAscribeto::isOpenGravity)
                .Field("isOpenTenjin", &ClassAscribeto::isOpenTenjin);
        }
    };

    struct startGameADTime {
        VESKO_RECORD(startGameADTime)
        int32_t spot = 0;
        int32_t banner = 0;
        int32_t grid = 0;
        int32_t more = 0;
        int32_t reward = 0;
        static void Reflect(engine::TypeBuilder<startGameADTime>& t) {
            t.Field("spot", &startGameADTime::spot)
                .Field("banner", &startGameADTime::banner)
                .Field("grid", &startGameADTime::grid)
                .Field("more", &startGameADTime::more)
                .Field("reward", &startGameADTime::reward);
        }
    };

    // New-user advert rule; new_user_ad_time is in hours.
    struct UserAdRule {
        VESKO_RECORD(UserAdRule)
        int32_t new_user_ad = 0;
        int32_t old_user_ad = 1;
        int32_t new_user_ad_type = 3;
        int32_t new_user_ad_time = 24;
        int32_t old_user_ad_type = 3;
        static void Reflect(engine::TypeBuilder<UserAdRule>& t) {
            t.Field("new_user_ad", &UserAdRule::new_user_ad)
                .Field("old_user_ad", &UserAdRule::old_user_ad)
                .Field("new_user_ad_type", &UserAdRule::new_user_ad_type)
                .Field("new_user_ad_time", &UserAdRule::new_user_ad_time)
                .Field("old_user_ad_type", &UserAdRule::old_user_ad_type);
        }
    };

    struct OpSpotNew {
        VESKO_RECORD(OpSpotNew)
        int32_t addTempSpotNum = 0;
        float tempADScale = 0;
        float typeDelTime = 0;
        float isGamePage = 0;
        int32_t autoShowTime = 0;
        int32_t tempADTop = 0;
        static void Reflect(engine::TypeBuilder<OpSpotNew>& t) {
            t.Field("addTempSpotNum", &OpSpotNew::addTempSpotNum)
                .Field("tempADScale", &OpSpotNew::tempADScale)
                .Field("typeDelTime", &OpSpotNew::typeDelTime)
                .Field("isGamePage", &OpSpotNew::isGamePage)
                .Field("autoShowTime", &OpSpotNew::autoShowTime)
                .Field("tempADTop", &OpSpotNew::tempADTop);
        }
    };

    struct VideoErrorEvent {
        VESKO_RECORD(VideoErrorEvent)
        int32_t isopen = 0;
        int32_t count = 0;
        int32_t time = 0;
        static void Reflect(engine::TypeBuilder<VideoErrorEvent>& t) {
            t.Field("isopen", &VideoErrorEvent::isopen)
                .Field("count", &VideoErrorEvent::count)
                .Field("time", &VideoErrorEvent::time);
        }
    };

    // The automatic start-up interstitial; times in seconds.
    struct GameStartSpot {
        VESKO_RECORD(GameStartSpot)
        int32_t newOpen = 0;
        int32_t oldOpen = 0;
        int32_t newTime = 0;
        int32_t oldTime = 0;
        static void Reflect(engine::TypeBuilder<GameStartSpot>& t) {
            t.Field("newOpen", &GameStartSpot::newOpen)
                .Field("oldOpen", &GameStartSpot::oldOpen)
                .Field("newTime", &GameStartSpot::newTime)
                .Field("oldTime", &GameStartSpot::oldTime);
        }
    };

    // Advert unit lists of mini-game hosts.
    struct ADConfig {
        VESKO_RECORD(ADConfig)
        using List = std::optional<std::vector<std::string>>;
        List bid, spoid, awardid, nativeid, nativeBannerid, nativeplay, nativeall, spsid, template_,
            boxBanner, boxPort, boxDrawer;
        std::optional<std::string> wxVideoId;
        static void Reflect(engine::TypeBuilder<ADConfig>& t) {
            t.Field("bid", &ADConfig::bid)
                .Field("spoid", &ADConfig::spoid)
                .Field("awardid", &ADConfig::awardid)
                .Field("nativeid", &ADConfig::nativeid)
                .Field("nativeBannerid", &ADConfig::nativeBannerid)
                .Field("nativeplay", &ADConfig::nativeplay)
                .Field("nativeall", &ADConfig::nativeall)
                .Field("spsid", &ADConfig::spsid)
                .Field("template", &ADConfig::template_)
                .Field("boxBanner", &ADConfig::boxBanner)
                .Field("boxPort", &ADConfig::boxPort)
                .Field("boxDrawer", &ADConfig::boxDrawer)
                .Field("wxVideoId", &ADConfig::wxVideoId);
        }
    };

    // The game's online settings.
    struct GameConfig {
        VESKO_RECORD(GameConfig)
        std::optional<std::string> serverVersoin;
        std::optional<std::string> isOpenVideo;
        std::optional<std::string> trackNum;  // level-tracking sample rate in percent, as text
        std::optional<std::string> isbn;      // publication number shown on the splash
        std::optional<std::string> spots;     // comma-separated rotation of interstitial kinds
        bool ad_track_log = false;
        int32_t isprotocol = 0;  // 1: the privacy consent is not required
        int32_t ad_offer = 0;
        int32_t ad_icon = 0;
        int32_t otherspot = 0;
        bool isVerified = false;  // real-name verification is required
        std::optional<SpotOnlineData> ad_interval;
        std::optional<ClassAscribeto> ascribeto;
        std::optional<std::map<std::string, std::string>> gameCustom;
        std::optional<VideoErrorEvent> videoErrorEvent;
        std::optional<GameStartSpot> gameStartSpot;
        std::optional<OpSpotNew> opSpotNew;
        std::optional<std::string> isGameData;
        int32_t onFileIntervalTime = 0;
        std::optional<std::string> spot_Interval;
        int32_t AgeAppropriate = 0;
        int32_t isAgeApp = 0;
        int32_t vesko_reportFlag = 0;
        int32_t refreshBannerTime = 30;
        std::optional<std::string> startGameADTime_;
        std::optional<startGameADTime> startGameADTime_new;
        int32_t isvideo_openAD = 0;
        std::optional<UserAdRule> user_ad_rule;
        static void Reflect(engine::TypeBuilder<GameConfig>& t) {
            t.Field("serverVersoin", &GameConfig::serverVersoin)
                .Field("isOpenVideo", &GameConfig::isOpenVideo)
                .Field("trackNum", &GameConfig::trackNum)
                .Field("isbn", &GameConfig::isbn)
                .Field("spots", &GameConfig::spots)
                .Field("ad_track_log", &GameConfig::ad_track_log)
                .Field("isprotocol", &GameConfig::isprotocol)
                .Field("ad_offer", &GameConfig::ad_offer)
                .Field("ad_icon", &GameConfig::ad_icon)
                .Field("otherspot", &GameConfig::otherspot)
                .Field("isVerified", &GameConfig::isVerified)
                .Field("ad_interval", &GameConfig::ad_interval)
                .Field("ascribeto", &GameConfig::ascribeto)
                .Field("gameCustom", &GameConfig::gameCustom)
                .Field("videoErrorEvent", &GameConfig::videoErrorEvent)
                .Field("gameStartSpot", &GameConfig::gameStartSpot)
                .Field("opSpotNew", &GameConfig::opSpotNew)
                .Field("isGameData", &GameConfig::isGameData)
                .Field("onFileIntervalTime", &GameConfig::onFileIntervalTime)
                .Field("spot_Interval", &GameConfig::spot_Interval)
                .Field("AgeAppropriate", &GameConfig::AgeAppropriate)
                .Field("isAgeApp", &GameConfig::isAgeApp)
                .Field("vesko_reportFlag", &GameConfig::vesko_reportFlag)
                .Field("refreshBannerTime", &GameConfig::refreshBannerTime)
                .Field("startGameADTime", &GameConfig::startGameADTime_)
                .Field("startGameADTime_new", &GameConfig::startGameADTime_new)
                .Field("isvideo_openAD", &GameConfig::isvideo_openAD)
                .Field("user_ad_rule", &GameConfig::user_ad_rule);
        }
    };

    // What the login brings: the online configuration.
    struct LoginData {
        VESKO_RECORD(LoginData)
        int32_t archivesVersion = 0;
        std::optional<GameConfig> gameConfig;
        std::optional<ADConfig> adConfig;
        std::optional<std::string> userTag;
        static void Reflect(engine::TypeBuilder<LoginData>& t) {
            t.Field("archivesVersion", &LoginData::archivesVersion)
                .Field("gameConfig", &LoginData::gameConfig)
                .Field("adConfig", &LoginData::adConfig)
                .Field("userTag", &LoginData::userTag);
        }
    };

    // The answer of the login request; code 200 means success.
    struct LoginRepon {
        VESKO_RECORD(LoginRepon)
        int32_t code = 0;
        std::optional<std::string> msg;
        std::optional<LoginData> data;
        static void Reflect(engine::TypeBuilder<LoginRepon>& t) {
            t.Field("code", &LoginRepon::code)
                .Field("msg", &LoginRepon::msg)
                .Field("data", &LoginRepon::data);
        }
    };
    // Records of the social operations of mini-game hosts.
    struct UserInfo {
        VESKO_RECORD(UserInfo)
        std::string nickName;
        std::string avatarUrl;
        static void Reflect(engine::TypeBuilder<UserInfo>& t) {
            t.Field("nickName", &UserInfo::nickName).Field("avatarUrl", &UserInfo::avatarUrl);
        }
    };

    struct InviteDataList {
        VESKO_RECORD(InviteDataList)
        int32_t id = 0;
        std::string umid, channel, platform, openid, nickName, avatar, type, action, location;
        static void Reflect(engine::TypeBuilder<InviteDataList>& t) {
            t.Field("id", &InviteDataList::id)
                .Field("umid", &InviteDataList::umid)
                .Field("channel", &InviteDataList::channel)
                .Field("platform", &InviteDataList::platform)
                .Field("openid", &InviteDataList::openid)
                .Field("nickName", &InviteDataList::nickName)
                .Field("avatar", &InviteDataList::avatar)
                .Field("type", &InviteDataList::type)
                .Field("action", &InviteDataList::action)
                .Field("location", &InviteDataList::location);
        }
    };

    struct InviteDataListRespon {
        VESKO_RECORD(InviteDataListRespon)
        int32_t code = 0;
        std::string msg;
        std::optional<std::vector<InviteDataList>> data;
        static void Reflect(engine::TypeBuilder<InviteDataListRespon>& t) {
            t.Field("code", &InviteDataListRespon::code)
                .Field("msg", &InviteDataListRespon::msg)
                .Field("data", &InviteDataListRespon::data);
        }
    };

    struct ShareData {
        VESKO_RECORD(ShareData)
        int32_t id = 0;
        std::string umid, text, imageUrl, location, shareName, combineShareId;
        static void Reflect(engine::TypeBuilder<ShareData>& t) {
            t.Field("id", &ShareData::id)
                .Field("umid", &ShareData::umid)
                .Field("text", &ShareData::text)
                .Field("imageUrl", &ShareData::imageUrl)
                .Field("location", &ShareData::location)
                .Field("shareName", &ShareData::shareName)
                .Field("combineShareId", &ShareData::combineShareId);
        }
    };

    struct ShareRepon {
        VESKO_RECORD(ShareRepon)
        int32_t code = 0;
        std::string msg;
        std::optional<std::vector<ShareData>> data;
        static void Reflect(engine::TypeBuilder<ShareRepon>& t) {
            t.Field("code", &ShareRepon::code)
                .Field("msg", &ShareRepon::msg)
                .Field("data", &ShareRepon::data);
        }
    };
};

}  // namespace VeskoSDK
