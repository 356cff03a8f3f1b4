// The mini-game hosts' settings and the fixed answers of their adapters in this build, and
// the subscription requests that do reach the SDK's HTTP API.

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "LocalHttpServer.h"
#include "SdkTestSupport.h"
#include "engine/core/Screen.h"
#include "engine/graphics/Texture2D.h"
#include "framework/bootstrap/FrameworkConfig.h"
#include "sdk/TouTiaoConfig.h"
#include "sdk/VK.h"
#include "sdk/VKAliPayConfig.h"
#include "sdk/VKQQConfig.h"
#include "sdk/WeChatConfig.h"
#include "sdk/minigame/KSUtil.h"
#include "sdk/minigame/SubscribeManager.h"
#include "sdk/minigame/TTUtil.h"
#include "sdk/minigame/WXSystemBtn.h"
#include "sdk/minigame/WeChatSaveToAlbum.h"

using namespace VeskoSDK;
using sdktest::Process;
using sdktest::TempDir;

TEST(MiniGame, SettingsOfTheHosts) {
    Process p(TempDir("minigame-settings"));
    // Must come before the first use of BannerStyle, which takes its width from the screen at that
    // moment; a later change of resolution would come too late for the 720 below.
    engine::Screen::SetResolution(720, 1280);
    EXPECT_EQ(WeChatConfig::PlatformString(), "wx");
    // The host ids are checked by length only, here and for TouTiao, so a cut or padded id fails
    // without its text being repeated.
    EXPECT_EQ(WeChatConfig::BannerId().size(), 23u);
    EXPECT_EQ(WeChatConfig::BannerStyle().width, 720) << "the screen width when first used";
    EXPECT_EQ(WeChatConfig::BannerStyle().height, 300);
    EXPECT_TRUE(WeChatConfig::IsEnterGameNoData());
    EXPECT_EQ(WeChatConfig::ShareLocationInvite(), "Invite");
    EXPECT_EQ(TouTiaoConfig::AppID().size(), 20u);
    EXPECT_EQ(TouTiaoConfig::RewardId().size(), 18u);
    // The hosts differ here: WeChat lets the game start without online data and TouTiao does not.
    EXPECT_FALSE(TouTiaoConfig::IsEnterGameNoData());
    EXPECT_EQ(VKQQConfig::BannerStyle().height, 100);
    EXPECT_EQ(VKAliPayConfig::PlatformString(), "zhifubao");
    EXPECT_EQ(VKAliPayConfig::BannerStyle().height, 100);
}

TEST(MiniGame, AdaptersAnswerThatTheHostsFeaturesAreMissing) {
    Process p(TempDir("minigame-adapters"));
    TTUtil& tt = TTUtil::instance();
    EXPECT_EQ(tt.GetLaunchFrom(), "");
    EXPECT_FALSE(tt.IsLaunchFrom());
    EXPECT_FALSE(tt.IsSidebarCard());
    // One counter for all the callbacks that must stay silent, so a single call from any of them
    // spoils the zero checked below. The log lines are the only sign that the requests were
    // handled.
    int called = 0;
    tt.CheckScene([&](bool) { ++called; }, [&](int, const std::string&) { ++called; }, [&] { ++called; });
    tt.NavigateToScene([&] { ++called; }, [&](int, const std::string&) { ++called; }, [&] { ++called; });
    EXPECT_TRUE(p.log->Contains("VKFM.check scene error,do not support"));
    EXPECT_TRUE(p.log->Contains("VKFM.navigate to scene error,do not support"));

    std::vector<bool> auth;
    // Unlike the scene calls, this one does answer, and before it returns: the user's consent is
    // reported as missing.
    WXSystemBtn::HasUserInfoAuth([&](bool a) { auth.push_back(a); });
    EXPECT_EQ(auth, std::vector<bool>{false});

    WeChatSaveToAlbum& album = WeChatSaveToAlbum::GetInstance();
    album.SaveImageToAlbum(
        std::make_shared<engine::Texture2D>(8, 8), [&] { ++called; }, [&](const std::string&) { ++called; });
    EXPECT_EQ(called, 0) << "no callback of the host's scenes or the album runs";
    // The picture is encoded even though neither album callback runs. A JPEG starts with the bytes
    // FF D8, of which the first is checked.
    EXPECT_GT(album._bytes.size(), 2u);
    EXPECT_EQ(album._bytes[0], 0xFF) << "the picture is a JPEG";

    std::vector<std::string> failures;
    KSUtil& ks = KSUtil::Instance();
    // Both calls report failure before they return, with code 0 and the same message, so each
    // entry reads "0" followed by kNotKuaishou. The success callback may be null because it is not
    // used.
    ks.CheckCommonUse(nullptr,
                      [&](int code, const std::string& m) { failures.push_back(std::to_string(code) + m); });
    ks.AddShortcut(nullptr,
                   [&](int code, const std::string& m) { failures.push_back(std::to_string(code) + m); });
    EXPECT_EQ(failures, (std::vector<std::string>{std::string("0") + KSUtil::kNotKuaishou,
                                                  std::string("0") + KSUtil::kNotKuaishou}));
    EXPECT_TRUE(p.log->Contains("VKSDK.KSUtil.CheckCommonUse"));
    EXPECT_TRUE(p.log->Contains("VKSDK.KSUtil.AddShortcut"));

    SubscribeManager::Instance().RequestSubscribeMessage(
        {"t1"}, [&] { ++called; }, [&](const std::string&) { ++called; });
    EXPECT_TRUE(p.log->Contains("VKSDK.SubscribeManager.RequestSubscribeMessage"));
    // The counter still covers every callback since the start of the test, including the two just
    // passed to the subscription request, which only leaves a log line.
    EXPECT_EQ(called, 0);
}

TEST(MiniGame, SubscriptionPushAndCancelPostTheirFormsAndLogTheAnswer) {
    vesko::test::LocalHttpServer server;
    // The handlers run on the server's threads, so `bodies` is shared with the test's thread and
    // needs the lock on both sides.
    std::mutex mutex;
    std::vector<std::string> bodies;
    for (const char* path : {"/mini/subscribe/subscribeMessage", "/mini/subscribe/cancelSubscribe"})
        server.http().Post(path, [&](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            bodies.push_back(req.body);
            res.set_content(R"({"code":200})", "application/json");
        });
    server.Start();
    Process p(TempDir("minigame-subscribe"));
    // Set before Init and before the requests, so that both posts reach the loopback server.
    VeskoFramework::FrameworkConfig::BaseUrl = server.BaseUrl();
    VK::Init();
    // The nested map travels as JSON text inside a string field, which is why its quotes are
    // escaped in the body expected below, and the number 3600 becomes the string "3600".
    SubscribeManager::Instance().Push("tpl", {{"thing1", {{"value", "coins"}}}}, 3600);
    SubscribeManager::Instance().Cancel("tpl");
    // Waits for both log lines, since the two requests are answered independently; one alone would
    // let the test read `bodies` too early.
    ASSERT_TRUE(p.StepUntil([&] {
        return p.log->Contains("SubscribeManager.Push.suc:") &&
               p.log->Contains("SubscribeManager.Cancel.suc:");
    }));
    std::lock_guard lock(mutex);
    ASSERT_EQ(bodies.size(), 2u);
    // The posts may arrive in either order. After the shared template_id, "data" sorts before
    // "messageType", so the push comes first and the cancellation second.
    std::sort(bodies.begin(), bodies.end());
    EXPECT_EQ(
        bodies[0],
        R"({"template_id":"tpl","data":"{\"thing1\":{\"value\":\"coins\"}}","expire":"3600","messageType":"1"})");
    EXPECT_EQ(bodies[1], R"({"template_id":"tpl","messageType":"1"})");
    // The server's answer is logged word for word after the "suc:" mark.
    EXPECT_TRUE(p.log->Contains(R"(VKSDK.SubscribeManager.Push.suc:{"code":200})"));
}
