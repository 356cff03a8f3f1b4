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

#include "engine/core/TypeInfo.h"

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
        static void Reflect(engine::TypeBuilder<BuildParameter>& t);
    };

    struct SpotOnlineDetail {
        VESKO_RECORD(SpotOnlineDetail)
        int32_t rate = 3;
        std::string name;
        int32_t index = 1;
        static void Reflect(engine::TypeBuilder<SpotOnlineDetail>& t);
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
        static void Reflect(engine::TypeBuilder<SpotOnlineData>& t);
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
        static void Reflect(engine::TypeBuilder<ClassAscribeto>& t);
    };

    struct startGameADTime {
        VESKO_RECORD(startGameADTime)
        int32_t spot = 0;
        int32_t banner = 0;
        int32_t grid = 0;
        int32_t more = 0;
        int32_t reward = 0;
        static void Reflect(engine::TypeBuilder<startGameADTime>& t);
    };

    // New-user advert rule; new_user_ad_time is in hours.
    struct UserAdRule {
        VESKO_RECORD(UserAdRule)
        int32_t new_user_ad = 0;
        int32_t old_user_ad = 1;
        int32_t new_user_ad_type = 3;
        int32_t new_user_ad_time = 24;
        int32_t old_user_ad_type = 3;
        static void Reflect(engine::TypeBuilder<UserAdRule>& t);
    };

    struct OpSpotNew {
        VESKO_RECORD(OpSpotNew)
        int32_t addTempSpotNum = 0;
        float tempADScale = 0;
        float typeDelTime = 0;
        float isGamePage = 0;
        int32_t autoShowTime = 0;
        int32_t tempADTop = 0;
        static void Reflect(engine::TypeBuilder<OpSpotNew>& t);
    };

    struct VideoErrorEvent {
        VESKO_RECORD(VideoErrorEvent)
        int32_t isopen = 0;
        int32_t count = 0;
        int32_t time = 0;
        static void Reflect(engine::TypeBuilder<VideoErrorEvent>& t);
    };

    // The automatic start-up interstitial; times in seconds.
    struct GameStartSpot {
        VESKO_RECORD(GameStartSpot)
        int32_t newOpen = 0;
        int32_t oldOpen = 0;
        int32_t newTime = 0;
        int32_t oldTime = 0;
        static void Reflect(engine::TypeBuilder<GameStartSpot>& t);
    };

    // Advert unit lists of mini-game hosts.
    struct ADConfig {
        VESKO_RECORD(ADConfig)
        using List = std::optional<std::vector<std::string>>;
        List bid, spoid, awardid, nativeid, nativeBannerid, nativeplay, nativeall, spsid, template_,
            boxBanner, boxPort, boxDrawer;
        std::optional<std::string> wxVideoId;
        static void Reflect(engine::TypeBuilder<ADConfig>& t);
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
        static void Reflect(engine::TypeBuilder<GameConfig>& t);
    };

    // What the login brings: the online configuration.
    struct LoginData {
        VESKO_RECORD(LoginData)
        int32_t archivesVersion = 0;
        std::optional<GameConfig> gameConfig;
        std::optional<ADConfig> adConfig;
        std::optional<std::string> userTag;
        static void Reflect(engine::TypeBuilder<LoginData>& t);
    };

    // The answer of the login request; code 200 means success.
    struct LoginRepon {
        VESKO_RECORD(LoginRepon)
        int32_t code = 0;
        std::optional<std::string> msg;
        std::optional<LoginData> data;
        static void Reflect(engine::TypeBuilder<LoginRepon>& t);
    };
    // Records of the social operations of mini-game hosts.
    struct UserInfo {
        VESKO_RECORD(UserInfo)
        std::string nickName;
        std::string avatarUrl;
        static void Reflect(engine::TypeBuilder<UserInfo>& t);
    };

    struct InviteDataList {
        VESKO_RECORD(InviteDataList)
        int32_t id = 0;
        std::string umid, channel, platform, openid, nickName, avatar, type, action, location;
        static void Reflect(engine::TypeBuilder<InviteDataList>& t);
    };

    struct InviteDataListRespon {
        VESKO_RECORD(InviteDataListRespon)
        int32_t code = 0;
        std::string msg;
        std::optional<std::vector<InviteDataList>> data;
        static void Reflect(engine::TypeBuilder<InviteDataListRespon>& t);
    };

    struct ShareData {
        VESKO_RECORD(ShareData)
        int32_t id = 0;
        std::string umid, text, imageUrl, location, shareName, combineShareId;
        static void Reflect(engine::TypeBuilder<ShareData>& t);
    };

    struct ShareRepon {
        VESKO_RECORD(ShareRepon)
        int32_t code = 0;
        std::string msg;
        std::optional<std::vector<ShareData>> data;
        static void Reflect(engine::TypeBuilder<ShareRepon>& t);
    };

    // The answer of the real-name check: code 200 with data is a pass.
    struct AuthenticationCheckData {
        VESKO_RECORD(AuthenticationCheckData)
        int32_t authenticationStatus = 0;
        int32_t isAdult = 0;
        std::string pi;
        static void Reflect(engine::TypeBuilder<AuthenticationCheckData>& t);
    };

    struct AuthenticationCheckRespon {
        VESKO_RECORD(AuthenticationCheckRespon)
        std::string msg;
        int32_t code = 0;
        std::optional<AuthenticationCheckData> data;
        static void Reflect(engine::TypeBuilder<AuthenticationCheckRespon>& t);
    };

    // Records of the mini-game hosts' logins.
    struct WxCloudRsult {
        VESKO_RECORD(WxCloudRsult)
        int32_t code = 0;
        std::string data, errMsg, message;
        static void Reflect(engine::TypeBuilder<WxCloudRsult>& t);
    };
    struct Code2SessionData {
        VESKO_RECORD(Code2SessionData)
        std::string openid, openId, open_id, session_key, unionid, union_id;
        int32_t errcode = 0;
        std::string errmsg, token;
        static void Reflect(engine::TypeBuilder<Code2SessionData>& t);
    };
    struct Code2SessionRespon {
        VESKO_RECORD(Code2SessionRespon)
        int32_t code = 0;
        std::string msg;
        std::optional<Code2SessionData> data;
        static void Reflect(engine::TypeBuilder<Code2SessionRespon>& t);
    };
    struct GetOpenIDData {
        VESKO_RECORD(GetOpenIDData)
        std::string openId;
        static void Reflect(engine::TypeBuilder<GetOpenIDData>& t);
    };
    struct GetOpenIDRespon {
        VESKO_RECORD(GetOpenIDRespon)
        std::optional<GetOpenIDData> data;
        int32_t code = 0;
        std::string msg;
        static void Reflect(engine::TypeBuilder<GetOpenIDRespon>& t);
    };
};

}  // namespace VeskoSDK
