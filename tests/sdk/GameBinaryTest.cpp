// The built game on a fresh data folder, twice (in real time, so that answers arrive), against a vesko-server
// given with
// --server: the framework's start-up lines, the SDK's start-up with its login to its end,
// and the launch, identity and login records it leaves in the preferences.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "SdkTestSupport.h"
#include "ServerProcess.h"
#include "TestCommand.h"
#include "engine/core/DateTime.h"

namespace {

// VESKO_BINARY_DIR is a string literal, so the compiler joins it with the text that follows.
const std::string kBin = VESKO_BINARY_DIR "/bin/";
const std::string kResources = VESKO_SOURCE_DIR "/resources";

struct Result {
    int status = -1;
    std::vector<std::string> lines;
};

// Runs a command line and collects what it printed by lines.
Result Run(const std::string& command) {
    Result r;
    std::istringstream in(vesko::test::RunCommand(command, &r.status));
    for (std::string line; std::getline(in, line);) r.lines.push_back(line);
    return r;
}

// The 1.5 seconds are real time, which leaves the answers of the local server time to arrive
// before the game exits by itself.
Result Game(const std::filesystem::path& data, const std::string& server) {
    return Run(kBin + "vesko-game --headless --realtime --seconds 1.5 --resources " + kResources +
               " --data-dir " + data.string() + " --server " + server);
}

// Reads one preference through the vesko-prefs tool, after the game has ended. Success means
// status 0 and exactly one line; otherwise the result is a marker with the key in it, so a failed
// comparison shows which key was concerned.
std::string Pref(const std::filesystem::path& data, const std::string& key) {
    Result r = Run(kBin + "vesko-prefs --data-dir " + data.string() + " get " + key);
    return r.status == 0 && r.lines.size() == 1 ? r.lines[0] : "<" + key + " unreadable>";
}

// Keeps the lines that begin with the prefix, in their printed order. Searching backwards from
// position 0 can match nowhere but at the start of the line.
std::vector<std::string> WithPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
    std::vector<std::string> out;
    for (auto& l : lines)
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

}  // namespace

TEST(GameBinary, TwoRunsOnAFreshDataFolderStartUpAndCountLogins) {
    ASSERT_TRUE(std::filesystem::exists(kBin + "vesko-game")) << "build the vesko-game target first";
    ASSERT_TRUE(std::filesystem::exists(kBin + "vesko-prefs")) << "build the vesko-prefs target first";
    const auto data = sdktest::TempDir("game-binary");
    vesko::test::ServerProcess server;

    // The shipped configuration asks for the privacy consent; this player gave it before
    // (its dialog is the compliance suite's), so start-up runs to its end unattended.
    ASSERT_EQ(::Run(kBin + "vesko-prefs --data-dir " + data.string() + " set vk_isPrivacy int 1").status, 0);
    Result first = Game(data, server.BaseUrl());
    ASSERT_EQ(first.status, 0);
    std::vector<std::string> framework = WithPrefix(first.lines, "VKFM.");
    framework.resize(std::min<size_t>(framework.size(), 11));
    EXPECT_EQ(framework, (std::vector<std::string>{
                             "VKFM.VKFramework Init Start Version: 1.0.7",
                             "VKFM.CoroutineManager init",
                             "VKFM.TimerManager.init",
                             "VKFM.HttpManager init",
                             "VKFM.DialogManager init",
                             "VKFM.AlertManager init",
                             "VKFM.GantObjectPoolManager init",
                             "VKFM.SpriteManager init",
                             "VKFM.AssetsManager init",
                             "VKFM.ConfigReader init",
                             "VKFM.VKFramework Init Completed",
                         }));
    std::vector<std::string> sdk = WithPrefix(first.lines, "VKSDK.VKSDKManager.");
    ASSERT_GE(sdk.size(), 2u);
    EXPECT_EQ(sdk.front(), "VKSDK.VKSDKManager.Init version = 1.0.9 GameName:");
    EXPECT_EQ(sdk.back(), "VKSDK.VKSDKManager.InitEnd.times 0");
    EXPECT_EQ(WithPrefix(first.lines, "VKSDK.SDK.GetOnLineDataSuc").size(), 1u) << "logged in";
    // The desktop host logged in to the server; the platform read its answer.
    EXPECT_EQ(WithPrefix(first.lines, "VKSDK.VKAndroid.GetOnLineData.loginStr{\"code\":200").size(), 1u);
    EXPECT_EQ(WithPrefix(first.lines, "VKFM.DataAnalytics.RequestTime.suc:").size(), 1u) << "server time";
    EXPECT_EQ(Pref(data, "vesko_sdk_openid_uuid").size(), 32u);
    EXPECT_TRUE(std::filesystem::exists(data / "android-host-device-id")) << "the host's own identity";
    const std::string firstLaunch = Pref(data, "FirstLaunchGameTime");
    engine::DateTime parsed;
    EXPECT_TRUE(engine::DateTime::TryParse(firstLaunch, parsed)) << firstLaunch;
    EXPECT_EQ(Pref(data, "LastLaunchGameTime"), firstLaunch);

    // The launch times have a resolution of one second.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    Result second = Game(data, server.BaseUrl());
    ASSERT_EQ(second.status, 0);
    EXPECT_EQ(WithPrefix(second.lines, "VKSDK.VKSDKManager.InitEnd.").back(),
              "VKSDK.VKSDKManager.InitEnd.times 1");
    EXPECT_EQ(Pref(data, "vk_login_times"), "2");
    EXPECT_EQ(Pref(data, "vk_login_days"), "1");
    EXPECT_EQ(Pref(data, "FirstLaunchGameTime"), firstLaunch);
    const std::string lastLaunch = Pref(data, "LastLaunchGameTime");
    engine::DateTime last;
    ASSERT_TRUE(engine::DateTime::TryParse(lastLaunch, last)) << lastLaunch;
    EXPECT_GT(last, parsed) << "the second run's launch time";
}

// A player's console shows the bot's lines and warnings; every line, chatter included, is in
// the data folder's log, and the last run's log is kept beside the new one.
TEST(GameBinary, QuietConsoleShowsTheBotWhileTheLogFileKeepsEveryLine) {
    const auto data = sdktest::TempDir("game-quiet");
    const std::string game = "VESKO_VERBOSE=0 " + kBin + "vesko-game --headless --autoplay --resources " +
                             kResources + " --data-dir " + data.string() +
                             " --server http://127.0.0.1:9/ --seconds 16";
    Result run = ::Run(game);
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(WithPrefix(run.lines, "autoplay: level 1 caught").size(), 1u);
    EXPECT_EQ(WithPrefix(run.lines, "autoplay: played 1 levels").size(), 1u);
    EXPECT_TRUE(WithPrefix(run.lines, "VKFM.").empty());
    EXPECT_TRUE(WithPrefix(run.lines, "[error] VK.").empty()) << "the shot's chatter stays in the file";

    std::string log = vesko::test::RunCommand("cat " + (data / "vesko-game.log").string());
    for (const char* line : {"VKFM.VKFramework Init Start", "VK.VibrationManager.AndroidVibrate",
                             "autoplay: level 1 caught", "autoplay: played 1 levels"})
        EXPECT_NE(log.find(line), std::string::npos) << line;

    ASSERT_EQ(::Run(game + " --verbose").status, 0);
    EXPECT_TRUE(std::filesystem::exists(data / "vesko-game.log.1"));
}

// Ctrl-C ends the session as closing the window does: quit callbacks (the bot's summary), status 0.
TEST(GameBinary, InterruptEndsTheSessionWithItsSummary) {
    const auto data = sdktest::TempDir("game-interrupt");
    Result run =
        ::Run("timeout --preserve-status -s INT 2 " + kBin + "vesko-game --headless --realtime --autoplay " +
              "--resources " + kResources + " --data-dir " + data.string() + " --server http://127.0.0.1:9/");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(WithPrefix(run.lines, "autoplay: played 0 levels").size(), 1u);
}
