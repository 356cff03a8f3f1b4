// The home overlay's leaderboard against a real vesko-server that other players have
// filled: opened by a tap on its button, it lists rank, name and level with the player's
// own level merged in, a win uploads the level reached and shows on the next opening at
// once, and with no server the panel says so and offers a retry.

#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "ServerProcess.h"
#include "TestFiles.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "framework/bootstrap/FrameworkConfig.h"
#include "framework/utility/UtilityEcryption.h"
#include "game/home/LeaderboardPanel.h"
#include "game/home/LeaderboardRow.h"
#include "game/progress/GameDataManager.h"
#include "hosts/desktop/DesktopHost.h"
#include "sdk/AndroidConfig.h"
#include "sdk/VK.h"
#include "sdk/VKEditorConfig.h"
#include "sdk/VKSDKBase.h"
#include "sdk/android/JavaBridge.h"
#include "tests/game/support/GameLaunch.h"

namespace {

using State = LeaderboardPanel::State;

httplib::Headers Player(const std::string& uuid, const std::string& openid) {
    // Players of the same app as the game, which runs on the Android platform.
    return {{"umid", VeskoSDK::AndroidConfig::UMID()}, {"uuid", uuid}, {"openid", openid}};
}

// Another player's game saving its level.
void SaveLevel(httplib::Client& client, const std::string& uuid, const std::string& name, int level) {
    nlohmann::json body;
    body["rankContents"] =
        VeskoFramework::Utility::Ecryption::Base64Encrypt("{\"score\":" + std::to_string(level) + "}");
    if (!name.empty()) body["userName"] = name;
    auto res = client.Post("/mini/archives/saveRankArchive", Player(uuid, "open-" + uuid), body.dump(),
                           "application/json");
    ASSERT_TRUE(res);
    ASSERT_EQ(nlohmann::json::parse(res->body)["code"], 200) << res->body;
}

struct Board : ::testing::Test {
    std::filesystem::path dir = vesko::test::TempDir("leaderboard");
    ~Board() override { std::filesystem::remove_all(dir); }

    // "rank name level" of each row on show.
    static std::vector<std::string> Rows(const LeaderboardPanel& panel) {
        std::vector<std::string> out;
        for (const auto& ref : panel.rows()) {
            const LeaderboardRow* row = ref.get();
            if (!row) continue;
            out.push_back(row->rankText->text + " " + row->nameText->text + " " + row->levelText->text);
        }
        return out;
    }
    static bool WaitFor(vesko::test::GameLaunch& g, const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            g.Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
};

}  // namespace

TEST_F(Board, OpensFromTheOverlayWithTheOwnLevelMergedAndAWinShowsAtOnce) {
    vesko::test::ServerProcess server;
    httplib::Client client("127.0.0.1", server.port());
    vesko::test::GameLaunchOptions o;
    o.prefs = [&] {
        // Other players' games (the app's id is a setting of the running process).
        SaveLevel(client, "amy", "Amy", 30);
        SaveLevel(client, "nameless", "", 12);
        SaveLevel(client, "cy", "Cy", 5);
        engine::PlayerPrefs::SetInt("CurrentLevel", 19);
        // The shipped configuration asks for the privacy consent; this player gave it before,
        // so no consent dialog covers the overlay.
        engine::PlayerPrefs::SetInt("vk_isPrivacy", 1);
        VeskoFramework::FrameworkConfig::BaseUrl = server.BaseUrl();
        // The Android platform's identity comes from its host.
        hosts::DesktopHost::Settings host;
        host.dataDir = dir;
        VeskoSDK::JavaBridge::Use(std::make_shared<hosts::DesktopHost>(host));
        VeskoSDK::VK::Init();
    };
    vesko::test::GameLaunch g(dir, o);
    auto* panel = engine::FindObjectOfType<LeaderboardPanel>(true);
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->gameObject()->activeSelf());

    g.Tap(g.Find("LeaderboardButton"));
    ASSERT_TRUE(panel->gameObject()->activeInHierarchy());
    ASSERT_TRUE(WaitFor(g, [&] { return panel->state() != State::Loading; })) << server.Output();
    ASSERT_EQ(panel->state(), State::Shown);
    // Level 20 is not on the server yet: it is merged in, and the board keeps its length.
    EXPECT_EQ(Rows(*panel),
              (std::vector<std::string>{"1 Amy 第 30 关", "2 我 第 20 关", "3 玩家LESS 第 12 关"}));
    EXPECT_FALSE(panel->status->gameObject()->activeSelf());
    EXPECT_EQ(panel->selfRow->rankText->text, "2");
    EXPECT_EQ(panel->selfRow->levelText->text, "第 20 关");
    panel->Close();
    EXPECT_FALSE(panel->gameObject()->activeSelf());

    // A win uploads level 21; the board opened again shows it without asking the server.
    GameDataManager::instance()->WinLevel(0);
    g.Tap(g.Find("LeaderboardButton"));
    EXPECT_EQ(panel->state(), State::Shown);
    EXPECT_EQ(Rows(*panel),
              (std::vector<std::string>{"1 Amy 第 30 关", "2 我 第 21 关", "3 玩家LESS 第 12 关"}));
    ASSERT_TRUE(
        WaitFor(g, [&] { return g.Logged("VK.LevelBoard.Upload level 21", engine::LogLevel::Info); }));

    // The server has it as this player's score, in second place.
    auto res = client.Get("/mini/archives/getRankArchive?openId=x&paramId=1", Player("reader", "x"));
    ASSERT_TRUE(res);
    const nlohmann::json second = nlohmann::json::parse(res->body)["data"]["rankList"][1];
    EXPECT_EQ(second["openId"], VeskoSDK::VK::SDK()->GetOpenId()) << res->body;
    EXPECT_EQ(second["value"], "21") << res->body;
}

TEST_F(Board, WithoutAServerThePanelSaysSoAndOffersARetry) {
    vesko::test::GameLaunch g(dir, vesko::test::GameLaunchOptions::WithCoins(0, true));
    auto* panel = engine::FindObjectOfType<LeaderboardPanel>(true);
    ASSERT_NE(panel, nullptr);
    g.Tap(g.Find("LeaderboardButton"));
    EXPECT_EQ(panel->status->text, LeaderboardPanel::kLoadingText);
    ASSERT_TRUE(WaitFor(g, [&] { return panel->state() != State::Loading; }));
    EXPECT_EQ(panel->state(), State::Offline);
    EXPECT_TRUE(panel->status->gameObject()->activeInHierarchy());
    EXPECT_EQ(panel->status->text, LeaderboardPanel::kOfflineText);
    EXPECT_TRUE(panel->retryButton->activeInHierarchy());
    EXPECT_FALSE(panel->selfBar->activeSelf());
    EXPECT_TRUE(Rows(*panel).empty());

    g.Tap(g.Find("LeaderboardPanel/Card/Retry"));
    EXPECT_EQ(panel->state(), State::Loading) << "the retry asks again";
    ASSERT_TRUE(WaitFor(g, [&] { return panel->state() != State::Loading; }));
    EXPECT_EQ(panel->state(), State::Offline);
}
