// The Android platform's receiver, custom-advert JSON and age table, with the desktop host.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SdkTestSupport.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Screen.h"
#include "sdk/SDKEvent.h"
#include "sdk/VK.h"
#include "sdk/VKSDKBase.h"
#include "sdk/android/AndroidUtil.h"
#include "sdk/android/JavaBridge.h"

using namespace VeskoSDK;
using sdktest::Process;
using sdktest::TempDir;

// Drives the Android side of the SDK through its public entry points and checks what the game
// would see: callbacks, events, log lines and returned values. Messages enter through
// engine::SendMessage as JSON text, while the header test changes the host's answers through
// JavaBridge. AndroidUtil and the SDK object are reached through static accessors, so each test
// builds a Process on its own temporary directory before touching them. Tests that use VK::SDK
// call VK::Init first.
TEST(AndroidReceiver, MessagesGoByTheirCode) {
    // A reward is paid only when code 2200 comes with flag 1; a missing flag counts as 0. Code 200
    // without logindata is a failed login, and code 42 does nothing even with flag 1.
    struct Case {
        const char* json;
        const char* outcome;  // what the receiver did
    } cases[] = {
        {R"({"code":2200,"flag":1})", "paid, closed true"},
        {R"({"code":2200,"flag":0})", "failed, closed false"},
        {R"({"code":2200})", "failed, closed false"},
        {R"({"code":200,"logindata":{"archivesVersion":4}})", "logged in 4"},
        {R"({"code":200})", "login failed: ReceiverData.logindata = null"},
        {R"({"code":500})", "login failed: AndroidReceiver.OnLoginFail"},
        {R"({"code":42,"flag":1})", ""},
        {"not json", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Process p(TempDir("android-receiver"));
        VK::Init();
        // The callbacks append here, so the text also checks their order and number: "paid, closed
        // true" means the reward came first, then the close event, once each.
        std::string outcome;
        VKSDKBase* sdk = VK::SDK();
        sdk->RewardAdSuc = [&] { outcome += "paid"; };
        sdk->RewardAdFail = [&] { outcome += "failed"; };
        SDKEvent::RewardClose().Add(
            [&](bool r) { outcome += std::string(", closed ") + (r ? "true" : "false"); });
        AndroidUtil::Instance().LoginSuc = [&](const DataStruct::LoginData& d) {
            outcome += "logged in " + std::to_string(d.archivesVersion);
        };
        AndroidUtil::Instance().LoginFail = [&](const std::string& m) { outcome += "login failed: " + m; };

        // True means the message reached the receiver, which holds even for text that does not
        // parse.
        ASSERT_TRUE(engine::SendMessage("androidReceiverObj", "ReceiverResult", c.json));
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_TRUE(p.log->Contains(std::string("VKSDK.AndroidReceiver.ReceiverResult.json = ") + c.json));
        // The error line is expected for unparsable text alone; an unknown code or a refused login
        // must not log it.
        EXPECT_EQ(p.log->Contains("VKSDK.AndroidReceiver.ReceiverResult.error = "),
                  std::string(c.json) == "not json");
        EXPECT_EQ(sdk->IsRewardSuc, std::string(c.outcome) == "paid, closed true");
    }
}

TEST(AndroidUtil, CustomAdvertJsonOnAPortraitScreen) {
    Process p(TempDir("android-custom"));
    // The size has to be set before GetCustomJson, whose winSize reports it.
    engine::Screen::SetResolution(1080, 1920);
    AndroidUtil& util = AndroidUtil::Instance();
    // With four zeros the advert gets 600 by 800 at -440, 860. Half the screen is 540 by 960, so
    // that point lies 100 inside -540 and 960.
    EXPECT_EQ(util.GetCustomJson(0, 0, 0, 0),
              R"({"adtype":0,"pageType":"OTHER",)"
              R"("winSize":{"width":1080.0,"height":1920.0,"x":0.0,"y":0.0,"z":0.0},)"
              R"("nowSize":{"width":600.0,"height":800.0,"x":0.0,"y":0.0,"z":0.0},)"
              R"("nowPos":{"width":0.0,"height":0.0,"x":-440.0,"y":860.0,"z":0.0}})");
    const std::string given = util.GetCustomJson(300, 200, 10, -20);
    EXPECT_NE(given.find(R"("nowSize":{"width":300.0,"height":200.0,)"), std::string::npos) << given;
    EXPECT_NE(given.find(R"("nowPos":{"width":0.0,"height":0.0,"x":10.0,"y":-20.0,)"), std::string::npos)
        << given;
}

TEST(VKAndroid, AgeFollowsTheOnlineAgeSetting) {
    Process p(TempDir("android-age"));
    VK::Init();
    VKSDKBase* sdk = VK::SDK();
    EXPECT_EQ(sdk->GetAge(), 16) << "without login data";
    // Values without an age of their own give 16, the same as no login data. The 0 row follows the
    // 100 row, so an age of 0 left over from it would show.
    const std::pair<int, int> table[] = {{1, 8}, {2, 12}, {5, 7}, {100, 0}, {0, 16}, {3, 16}, {4, 16}};
    for (auto [isAgeApp, age] : table) {
        DataStruct::LoginData data;
        // gameConfig needs a value before isAgeApp can be written through it.
        data.gameConfig = DataStruct::GameConfig{};
        data.gameConfig->isAgeApp = isAgeApp;
        sdk->SetLoginData(data);
        EXPECT_EQ(sdk->GetAge(), age) << "isAgeApp " << isAgeApp;
    }
}

TEST(AndroidUtil, AnEmptyHeaderIsNotKeptAndTheHostIsAskedAgain) {
    Process p(TempDir("android-header"));
    std::shared_ptr<JavaBridge> host = JavaBridge::Current();
    auto choose = [&](const std::string& value) {
        host->CallStatic(JavaHost::HostSettings, "set", "(Ljava/lang/String;Ljava/lang/String;)V",
                         {std::string("header"), value});
    };
    choose("empty");
    AndroidUtil& util = AndroidUtil::Instance();
    // Had this empty answer been kept, the second GetHeader below would still come back false
    // after the host's setting changed.
    EXPECT_FALSE(util.GetHeader());
    EXPECT_EQ(util.GetUUID(), "");
    choose("");
    ASSERT_TRUE(util.GetHeader());
    EXPECT_EQ(util.GetHeader()->channel, "vesko");
    EXPECT_EQ(util.GetUUID().size(), 32u);
}
