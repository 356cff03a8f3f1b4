// The login request of the platform base against a loopback server that gives the
// answers a healthy server never does (refusals, garbage, stalls), and the online
// configuration's records and the operations that read them.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "LocalHttpServer.h"
#include "SdkTestSupport.h"
#include "engine/core/PlayerPrefs.h"
#include "framework/bootstrap/FrameworkConfig.h"
#include "sdk/AndroidConfig.h"
#include "sdk/SDKEvent.h"
#include "sdk/VK.h"
#include "sdk/VKEditorConfig.h"
#include "sdk/VKSDKBase.h"
#include "sdk/VKSDKManager.h"

using namespace VeskoSDK;
using engine::PlayerPrefs;
using sdktest::Process;
using sdktest::TempDir;
using Lines = std::vector<std::string>;
using Chain = VKSDKManager::ChainState;

namespace {

// A login server whose answer the test sets; it records the headers of each login.
struct LoginServer {
    LoginServer() {
        server.http().Get("/mini/login/login", [this](const httplib::Request& req, httplib::Response& res) {
            // A unique_lock, because the stalled wait below gives the mutex up while it sleeps;
            // Answer and the destructor need it in the meantime.
            std::unique_lock lock(mutex);
            logins.push_back(req.headers);
            query = req.target;
            // Ends after ten seconds or when the destructor sets `released`. Status and body are
            // read only afterwards, so a stalled request sends what Answer set last.
            if (stall) release.wait_for(lock, std::chrono::seconds(10), [this] { return released; });
            res.status = status;
            res.set_content(body, "application/json");
        });
        server.Start();
    }
    ~LoginServer() {
        {
            // Set under the lock, so that a handler between testing its condition and going to
            // sleep cannot miss the change.
            std::lock_guard lock(mutex);
            released = true;
        }
        release.notify_all();
    }
    // Changes the three values under one lock, so a request never sees half of an answer. Leaving
    // out `stalls` turns stalling off again for the requests that follow.
    void Answer(int httpStatus, std::string text, bool stalls = false) {
        std::lock_guard lock(mutex);
        status = httpStatus;
        body = std::move(text);
        stall = stalls;
    }
    std::string Header(size_t login, const std::string& name) {
        std::lock_guard lock(mutex);
        auto it = logins.at(login).find(name);
        return it == logins.at(login).end() ? "<none>" : it->second;
    }

    vesko::test::LocalHttpServer server;
    std::mutex mutex;
    std::condition_variable release;
    bool released = false, stall = false;
    int status = 200;
    std::string body;
    std::string query;
    // Grows over the server's whole life; Answer does not reset it, so index 1 is the second login
    // even after the answer has changed.
    std::vector<httplib::Headers> logins;
};

// A login is expected to fill either `successes` or `failures`, once; `events` holds what the
// global success event delivered beside the callback.
struct LoginResult {
    int successes = 0;
    Lines failures;
    std::vector<DataStruct::LoginData> events;
};

// Asks the platform for the online data once and waits for its one callback.
LoginResult Login(Process& p) {
    LoginResult r;
    SDKEvent::GetOnlineDataSuc().Clear();
    SDKEvent::GetOnlineDataSuc().Add([&r](const DataStruct::LoginData& d) { r.events.push_back(d); });
    // The base's request: the Android platform itself reads its host's login instead.
    VK::SDK()->VKSDKBase::GetOnLineData([&r] { ++r.successes; },
                                        [&r](const std::string& m) { r.failures.push_back(m); });
    EXPECT_EQ(r.successes + r.failures.size(), 0u) << "the answer comes in a later frame";
    // The bound of 6 leaves room for the case that lets the request run into its time-out of 1.
    p.StepUntil([&r] { return r.successes + r.failures.size() > 0; }, 6);
    // The condition never holds, so the steps run for the whole span; a second callback in it
    // would raise the counts that the tests compare with 1.
    p.StepUntil([] { return false; }, 0.05);  // and nothing after it
    // The handler refers to the local `r`, so it must be gone before this function returns.
    SDKEvent::GetOnlineDataSuc().Clear();
    return r;
}

// Starts the SDK without fetching, so the test drives the login itself.
void StartWithoutLogin(const std::string& baseUrl) {
    VeskoFramework::FrameworkConfig::BaseUrl = baseUrl;
    // Has to precede Init, which otherwise starts a login of its own and would add a request to
    // those the test counts.
    VKEditorConfig::NeedOnlineData = false;
    VK::Init();
}

// Leaves out refreshBannerTime, pause and the rate's index so that their initial values show, and
// carries extra keys that the reader has to pass over. "T1" must first occur as the userTag,
// because a test turns it into "T2" by replacing the first match.
const char* kConfig = R"({"code":200,"msg":"ok","data":{"archivesVersion":3,"userTag":"T1","unknownKey":[1,2],
  "gameConfig":{"isbn":"ISBN 1","isprotocol":1,"isVerified":true,"AgeAppropriate":2,"trackNum":"100",
                "ad_interval":{"interval":20,"rates":[{"rate":2}]},"somethingNew":{"a":1}}}})";

}  // namespace

TEST(Login, FailedAnswersEndInTheFailCallbackAsTheyArrive) {
    LoginServer server;
    struct Case {
        const char* name;
        int status;
        std::string body;
        bool stalls;
        std::string failText;  // "*": an error message, not the answer
        // Whether the log names a parse error: expected only for the two bodies that the reader
        // cannot turn into a login record.
        bool parseLog;
    } cases[] = {
        {"code 500 in the envelope", 200, R"({"code":500,"msg":"server busy","data":null})", false,
         R"({"code":500,"msg":"server busy","data":null})", false},
        {"HTTP 500", 500, R"({"code":500,"msg":"internal server error"})", false,
         R"({"code":500,"msg":"internal server error"})", false},
        {"garbage", 200, "<html>oops", false, "*", true},
        {"a field of the wrong kind", 200, R"({"code":"two hundred"})", false, "*", true},
        {"an empty answer", 200, "", false, "", false},
        {"code 200 without data", 200, R"({"code":200,"msg":"ok"})", false, R"({"code":200,"msg":"ok"})",
         false},
        {"no answer within the time-out", 200, R"({"code":200,"data":{}})", true, "", false},
        {"unreachable", 0, "", false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Process p(TempDir("sdk-login-fail"));
        // Status 0 stands for "no server": the client gets a closed address, so the answer set
        // below is never asked for.
        StartWithoutLogin(c.status == 0 ? sdktest::ClosedBaseUrl() : server.server.BaseUrl());
        // Keeps the stalled case short: the client gives up after 1, long before the handler's
        // wait of ten seconds ends. The failure text is then empty, not the late body.
        VeskoFramework::FrameworkConfig::HttpTimeout = 1;
        server.Answer(c.status, c.body, c.stalls);
        LoginResult r = Login(p);
        EXPECT_EQ(r.successes, 0);
        ASSERT_EQ(r.failures.size(), 1u);
        if (c.failText == "*")
            EXPECT_FALSE(r.failures[0].empty());
        else
            EXPECT_EQ(r.failures[0], c.failText);
        EXPECT_TRUE(r.events.empty());
        // The completion line appears once for a failed login as well; only the success line tells
        // the two outcomes apart.
        EXPECT_EQ(p.log->Count("VKSDK.SDK.GetOnLineDataComplete"), 1);
        EXPECT_FALSE(p.log->Contains("VKSDK.SDK.GetOnLineDataSuc"));
        // The searched text has no second "SDK." in it, so the completion line checked above does
        // not match it.
        EXPECT_EQ(p.log->Contains("VKSDK.GetOnLineData"), c.parseLog);
        // A failure leaves no trace: neither a login record in memory nor a tag in the
        // preferences.
        EXPECT_EQ(VK::SDK()->GetLoginData(), nullptr);
        EXPECT_FALSE(PlayerPrefs::HasKey("vk_userTag"));
    }
}

TEST(Login, FailedLoginStopsTheChainOnlyWhereTheGameCannotGoOnWithoutIt) {
    LoginServer server;
    server.Answer(200, R"({"code":500,"msg":"no"})");
    Process p(TempDir("sdk-login-chain"));
    VeskoFramework::FrameworkConfig::BaseUrl = server.server.BaseUrl();
    // With this off, a failed login holds the start-up chain. NeedOnlineData is not switched off
    // here, so VK::Init sends the login itself.
    VKEditorConfig::IsEnterGameNoData = false;
    Lines failures;
    // Added before Init so that the failure cannot pass unheard.
    SDKEvent::GetOnlineDataFail().Add([&](const std::string& m) { failures.push_back(m); });
    VK::Init();
    ASSERT_TRUE(p.StepUntil([&] { return !failures.empty(); }));
    EXPECT_EQ(failures, Lines{R"({"code":500,"msg":"no"})"});
    EXPECT_TRUE(p.log->Contains(R"(VKSDK.InitOnlineData.fail {"code":500,"msg":"no"})"));
    // The chain still stands at the login step, and the missing vk_login_times shows that the
    // counting of logins was not reached.
    EXPECT_EQ(VKSDKManager::Instance().GetChainState(), Chain::OnlineData);
    EXPECT_FALSE(PlayerPrefs::HasKey("vk_login_times"));
}

TEST(Login, TheConfigurationIsKeptAndReadAndTheFirstUserTagStays) {
    LoginServer server;
    const auto dir = TempDir("sdk-login-ok");
    Process p(dir);
    StartWithoutLogin(server.server.BaseUrl());
    server.Answer(200, kConfig);
    LoginResult r = Login(p);
    EXPECT_EQ(r.successes, 1);
    EXPECT_TRUE(r.failures.empty());
    ASSERT_EQ(r.events.size(), 1u);
    EXPECT_EQ(r.events[0].archivesVersion, 3);
    EXPECT_EQ(p.log->Count("VKSDK.SDK.GetOnLineDataSuc"), 1);
    EXPECT_EQ(server.query, "/mini/login/login?dataVersion=0&gameVersion=1&newArchiveVersion=1");

    VKSDKBase* sdk = VK::SDK();
    const DataStruct::GameConfig* config = sdk->GetGameConfig();
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->isbn, "ISBN 1");
    EXPECT_EQ(config->refreshBannerTime, 30) << "a missing key keeps its initial value";
    ASSERT_TRUE(config->ad_interval);
    EXPECT_EQ(config->ad_interval->interval, 20);
    // Neither pause nor the rate's index is in the answer: 4 and 1 are the records' initial
    // values, kept inside nested records too.
    EXPECT_EQ(config->ad_interval->pause, 4);
    ASSERT_EQ(config->ad_interval->rates->size(), 1u);
    EXPECT_EQ((*config->ad_interval->rates)[0].index, 1);
    // A record missing from the answer stays null instead of being filled with initial values, so
    // callers have to check the pointer.
    EXPECT_EQ(sdk->GetAscribeto(), nullptr);
    EXPECT_FALSE(sdk->IsPrivacy()) << "isprotocol 1";
    EXPECT_TRUE(sdk->VKSDKBase::IsRealName());
    // AgeAppropriate 2 stands for the age of 12. The qualified calls run the base's implementation
    // whatever the platform overrides.
    EXPECT_EQ(sdk->VKSDKBase::GetAge(), 12);
    EXPECT_TRUE(sdk->LevelTrack());
    // Stores the outcome of LevelTrack as 1, since trackNum is "100" here.
    sdk->SetCanLevelTrack();
    EXPECT_EQ(PlayerPrefs::GetInt("CanLevelTrack", -1), 1);
    EXPECT_EQ(PlayerPrefs::GetString("vk_userTag"), "T1");

    // The first tag received stays; the headers carry it from then on.
    server.Answer(200, std::string(kConfig).replace(std::string(kConfig).find("T1"), 2, "T2"));
    r = Login(p);
    EXPECT_EQ(r.successes, 1);
    // The two copies part here: the record in memory is replaced by each good login, while the
    // stored tag is written only once.
    EXPECT_EQ(*VK::SDK()->GetLoginData()->userTag, "T2");
    EXPECT_EQ(PlayerPrefs::GetString("vk_userTag"), "T1");
    EXPECT_EQ(server.Header(0, "userTag"), "<none>") << "no tag before the first login";
    // Login 1 is the second request; it carries the tag stored from the first answer, not the "T2"
    // it is about to receive.
    EXPECT_EQ(server.Header(1, "userTag"), "T1");
    // The Android platform's identity: the host's device, channel and openid.
    EXPECT_EQ(server.Header(1, "uuid"), sdk->GetUUID());
    EXPECT_EQ(server.Header(1, "umid"), AndroidConfig::UMID());
    EXPECT_EQ(server.Header(1, "channel"), "vesko");
    EXPECT_EQ(server.Header(1, "platform"), "2");
    EXPECT_EQ(server.Header(1, "openid"), sdk->GetOpenId());

    // A failed login later keeps what the last good one brought.
    server.Answer(200, R"({"code":401})");
    // The answer has a code but no data, so it ends in the fail callback and the record of the
    // second login stays in place.
    r = Login(p);
    ASSERT_EQ(r.failures.size(), 1u);
    EXPECT_EQ(*VK::SDK()->GetLoginData()->userTag, "T2");
}

// The names are compared as a list, so a header added, dropped or moved changes the result.
TEST(Login, HeaderMapHasItsEightEntriesInOrder) {
    Process p(TempDir("sdk-headers"));
    StartWithoutLogin(sdktest::ClosedBaseUrl());
    // Stored before the map is built, because the tag is read from the preferences; a login with
    // no tag stored sends no userTag header.
    PlayerPrefs::SetString("vk_userTag", "20260101-A");
    VeskoFramework::HttpHeader header = VK::SDK()->GetHttpHeader();
    Lines names;
    for (auto& [name, value] : header) names.push_back(name);
    EXPECT_EQ(names,
              (Lines{"Content-Type", "channel", "platform", "umid", "uuid", "device", "openid", "userTag"}));
    EXPECT_EQ(header["Content-Type"], "application/json");
    // An empty device still has its entry in the map.
    EXPECT_EQ(header["device"], "");
    EXPECT_EQ(header["uuid"].size(), 32u);
    EXPECT_EQ(header["userTag"], "20260101-A");
    EXPECT_EQ(header["openid"].size(), 32u) << "the host's";
}

TEST(Login, OperationsThatReadTheConfigurationWithAndWithoutIt) {
    Process p(TempDir("sdk-config-read"));
    StartWithoutLogin(sdktest::ClosedBaseUrl());
    VKSDKBase* sdk = VK::SDK();
    // No login has taken place, so these are the answers given without a record: not private, no
    // real name, age 16, no tracking, banner open.
    EXPECT_FALSE(sdk->IsPrivacy());
    EXPECT_FALSE(sdk->IsRealName());
    EXPECT_EQ(sdk->GetAge(), 16);
    EXPECT_FALSE(sdk->LevelTrack());
    EXPECT_TRUE(sdk->IsOpenBanner());
    sdk->SetCanLevelTrack();
    EXPECT_EQ(PlayerPrefs::GetInt("CanLevelTrack", -1), 0) << "without online data: not tracked";

    struct Case {
        int age;
        // AgeAppropriate is a code, not an age: 1 gives 8, 2 gives 12, 3 gives 16. The unlisted -1
        // falls back to 16, while 0 gives 0.
        int expected;
    } ages[] = {{0, 0}, {1, 8}, {2, 12}, {3, 16}, {-1, 16}};
    for (const Case& c : ages) {
        DataStruct::LoginData data;
        data.gameConfig = DataStruct::GameConfig{};
        data.gameConfig->AgeAppropriate = c.age;
        sdk->SetLoginData(data);
        EXPECT_EQ(sdk->VKSDKBase::GetAge(), c.expected) << "AgeAppropriate " << c.age;
    }
    DataStruct::LoginData data;
    data.gameConfig = DataStruct::GameConfig{};
    // "50" is not enough for level tracking where "100" is, and ad_offer 0 closes the banner that
    // is open without a record.
    data.gameConfig->trackNum = "50";
    data.gameConfig->ad_offer = 0;
    sdk->SetLoginData(data);
    EXPECT_FALSE(sdk->LevelTrack());
    EXPECT_FALSE(sdk->IsOpenBanner());
    // The configuration would now allow tracking, but the 0 stored by the first SetCanLevelTrack
    // stands.
    data.gameConfig->trackNum = "100";
    sdk->SetLoginData(data);
    sdk->SetCanLevelTrack();
    EXPECT_EQ(PlayerPrefs::GetInt("CanLevelTrack", -1), 0) << "decided once per device";

    sdk->SetIsOpenVibrate(false);
    // The stored switch is inverted: 1 means that vibration is off.
    EXPECT_EQ(PlayerPrefs::GetInt("vk_SwitchVibrateKey"), 1);
    sdk->VibrateShort();
    EXPECT_TRUE(p.log->Contains("VKSDK.isOpenVibrate = False"));
}

TEST(Login, InterstitialPacingAndKindRotationFollowTheConfiguration) {
    Process p(TempDir("sdk-pacing"));
    StartWithoutLogin(sdktest::ClosedBaseUrl());
    VKSDKBase* sdk = VK::SDK();
    EXPECT_TRUE(sdk->CheckCanShowSpot("pause", 1)) << "no pacing record: let through";
    EXPECT_EQ(sdk->GetIntersType(), 0);

    DataStruct::LoginData data;
    data.gameConfig = DataStruct::GameConfig{};
    data.gameConfig->ad_interval = DataStruct::SpotOnlineData{};
    // An interval of 0 takes time out of the check, so that only the rate and the level decide
    // below.
    data.gameConfig->ad_interval->interval = 0;
    // The single element is the rule for "pause"; its rate is 2 and its index 3.
    data.gameConfig->ad_interval->rates = std::vector<DataStruct::SpotOnlineDetail>(1);
    (*data.gameConfig->ad_interval->rates)[0].rate = 2;
    (*data.gameConfig->ad_interval->rates)[0].index = 3;
    data.gameConfig->spots = "wxv1,wxicon,plain";
    sdk->SetLoginData(data);
    std::vector<bool> atFive, atTwo;
    for (int i = 0; i < 4; ++i) atFive.push_back(sdk->CheckCanShowSpot("pause", 5));
    for (int i = 0; i < 2; ++i) atTwo.push_back(sdk->CheckCanShowSpot("pause", 2));
    // Rate 2 lets every second call through, beginning with the first. Level 2 lies below the
    // index of 3, so both of its calls are refused.
    EXPECT_EQ(atFive, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(atTwo, (std::vector<bool>{false, false}));
    EXPECT_TRUE(sdk->CheckCanShowSpot("finish", 5)) << "no rule for finish: let through";
    EXPECT_TRUE(p.log->Contains("VKSDK.插屏check：err"));
    EXPECT_TRUE(sdk->CheckCanShowSpot("other", 5));

    // Restarts the rotation at a known point, whatever the calls above did to the counter.
    sdk->_spotCount = 0;
    std::vector<int> kinds;
    for (int i = 0; i < 6; ++i) kinds.push_back(sdk->GetIntersType());
    // The list "wxv1,wxicon,plain" is walked in a circle: wxv1 gives kind 1, wxicon 2 and plain 0,
    // and the fourth call starts over.
    EXPECT_EQ(kinds, (std::vector<int>{1, 2, 0, 1, 2, 0}));

    data.gameConfig->ad_interval->interval = 30;
    sdk->SetLoginData(data);
    EXPECT_TRUE(sdk->CheckCanShowSpot("pause", 5));
    EXPECT_FALSE(sdk->CheckCanShowSpot("pause", 5)) << "within the interval";
    // Moves the last showing back by the whole interval instead of waiting 30 seconds.
    sdk->_lastSpotTime -= 30;
    EXPECT_TRUE(sdk->CheckCanShowSpot("pause", 5)) << "30 s later";

    bool closed = false;
    sdk->ShowIntersByPause(
        3, [&](bool) { closed = true; }, "settings");
    // The scene name follows the word "scene" without a separator, hence "scenesettings".
    EXPECT_TRUE(p.log->Contains("VKSDK.ShowIntersByPause.scenesettings"));
    ASSERT_TRUE(sdk->InterstitialCallback);
    // Plays the ad's closing by hand: the callback given to ShowIntersByPause is kept in this
    // member until the ad reports back.
    sdk->InterstitialCallback(true);
    EXPECT_TRUE(closed);
    sdk->ShowReward(
        "", [] {}, nullptr);
    EXPECT_TRUE(sdk->RewardAdSuc);
    // The null failure callback stays empty, so code that reports a failure has to check it before
    // calling. IsRewardSuc is still false because no result has come.
    EXPECT_FALSE(sdk->RewardAdFail);
    EXPECT_FALSE(sdk->IsRewardSuc);
}
