/*
 * Checks how a player's own score is worked into a leaderboard and how scores, boards, provinces
 * and locations pass between RankManager and a server. The merge tests build boards by hand and
 * compare them as short lines of text, which show value, order and rank together. The server tests
 * start a server process with its own settings and then a Device, which sets the addresses and
 * runs the SDK's start-up chain before any rank call is made. Rank calls answer through callbacks,
 * so Device's helpers step frames until one has run and return the answer as an optional.
 */
#include "TestRuntime.h"
// Leaderboards: the merge of the player's own score into a board (on the device, no
// request), and against a real vesko-server the uploads of three players' data folders,
// the board they make, province boards in both orders, the location lookup and refusals.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ServerProcess.h"
#include "TestFiles.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Runtime.h"
#include "framework/bootstrap/FrameworkConfig.h"
#include "hosts/desktop/DesktopHost.h"
#include "sdk/VK.h"
#include "sdk/VKSDKBase.h"
#include "sdk/VKSDKManager.h"
#include "sdk/android/JavaBridge.h"
#include "sdk/services/rank/RankManager.h"

using namespace VeskoSDK;

namespace {

// The score is kept as text, as RankInfos holds it. `rank` is left at its default, which the
// cached-board test sees as 0 until a merge fills it in.
RankInfos Row(const std::string& openId, int value, const std::string& name = "") {
    RankInfos r;
    r.openId = openId;
    r.value = std::to_string(value);
    r.userName = name.empty() ? openId : name;
    return r;
}

// Sets only who the player is. The player's own value and rank stay unset, so a test that finds
// them filled knows that Merge did it.
RankData Board(const std::string& self, std::vector<RankInfos> rows) {
    RankData b;
    b.userInfo.openId = self;
    b.userInfo.userName = self;
    b.rankList = std::move(rows);
    return b;
}

// "name value rank" of each row.
std::vector<std::string> Rows(const RankData& board) {
    // Prints the stored rank, not the row's position, so a board that was never merged shows up as
    // "A 50 0".
    std::vector<std::string> out;
    for (const RankInfos& r : board.rankList)
        out.push_back(r.userName + " " + r.value + " " + std::to_string(r.rank));
    return out;
}

// Keeps the map's own iteration order, since that order is the ranking the province tests check.
std::vector<std::string> Names(const ProvinceRankMap& provinces) {
    std::vector<std::string> out;
    for (const auto& [name, p] : provinces) out.push_back(name);
    return out;
}

// One start of the game on a data folder, logged in to `baseUrl`.
struct Device {
    // PlayerPrefs and the log need the runtime, and the addresses must be set before VK::Init
    // starts the chain that uses them. `baseUrl` has to end with "/", because "cdn/" is appended
    // to it directly.
    Device(const std::filesystem::path& dataDir, const std::string& baseUrl) {
        rt = std::make_unique<engine::Runtime>(vesko::test::QuietOptions(dataDir));
        log = std::make_unique<engine::LogCapture>(rt->log());
        VeskoFramework::FrameworkConfig::BaseUrl = baseUrl;
        VeskoFramework::FrameworkConfig::DataUrl = baseUrl + "cdn/";
        // A player who gave the consent the shipped configuration asks for.
        engine::PlayerPrefs::SetInt("vk_isPrivacy", 1);
        // The Android platform's identity comes from its host.
        hosts::DesktopHost::Settings host;
        host.dataDir = dataDir;  // the same device on every start
        VeskoSDK::JavaBridge::Use(std::make_shared<hosts::DesktopHost>(host));
        VK::Init();
        started = StepUntil(
            [] { return VKSDKManager::Instance().GetChainState() == VKSDKManager::ChainState::Ended; });
    }
    // The capture hangs on the runtime's log and therefore goes first.
    ~Device() {
        log.reset();
        rt.reset();
    }
    bool started = false;
    bool StepUntil(const std::function<bool()>& done, double realSeconds = 5) {
        return vesko::test::StepUntil(*rt, done, realSeconds);
    }
    // Runs one request to its callback: the fail text, or nothing on success.
    std::optional<std::string> Upload(
        const std::function<void(RankManager::Success, RankManager::Fail)>& send) {
        // Both callbacks set `done`, so a refusal ends the wait as quickly as a success. A request
        // that never answers also returns nothing, but the EXPECT below then records a failure, so
        // it can't pass as a success.
        bool done = false;
        std::optional<std::string> failed;
        send([&] { done = true; },
             [&](const std::string& m) {
                 failed = m;
                 done = true;
             });
        EXPECT_TRUE(StepUntil([&] { return done; }));
        return failed;
    }
    // Returns no board when the fail callback ran, and hands over its text if the caller gave a
    // place for it. For a cached board the callback runs inside GetRank, so the wait ends at once.
    std::optional<RankData> Read(int paramId, int selfValue, std::string* failText = nullptr) {
        bool done = false;
        std::optional<RankData> board;
        VK::Rank().GetRank(
            paramId, selfValue,
            [&](const RankData& b) {
                board = b;
                done = true;
            },
            [&](const std::string& m) {
                if (failText) *failText = m;
                done = true;
            });
        EXPECT_TRUE(StepUntil([&] { return done; }));
        return board;
    }
    // Takes the method as a pointer so that the three province reads, which differ only in their
    // order, share one body. A failure is reported here with its message, and the caller then gets
    // an empty optional.
    std::optional<ProvinceRankMap> Provinces(void (RankManager::*read)(int32_t, RankManager::ProvinceSuccess,
                                                                       RankManager::Fail)) {
        bool done = false;
        std::optional<ProvinceRankMap> provinces;
        (VK::Rank().*read)(
            2,
            [&](const ProvinceRankMap& p) {
                provinces.emplace(p);
                done = true;
            },
            [&](const std::string& m) {
                ADD_FAILURE() << m;
                done = true;
            });
        EXPECT_TRUE(StepUntil([&] { return done; }));
        return provinces;
    }

    std::unique_ptr<engine::Runtime> rt;
    std::unique_ptr<engine::LogCapture> log;
};

vesko::test::ServerProcess::Options WithSettings(const std::filesystem::path& root,
                                                 const std::string& settings) {
    vesko::test::ServerProcess::Options o;
    o.dataRoot = root / "data";
    o.db = "sqlite:" + (root / "server.sqlite").string();
    o.config = root / "server.json";
    // The stream is a temporary and closes at the end of this statement, so the whole text is in
    // the file before the options are used to start a server.
    std::ofstream(o.config) << settings;
    return o;
}

}  // namespace

// Each case starts from three rows and must end with three. In the first, B's old 40 is replaced
// by 60 and not added as a fourth row. In the second, D's 10 lands in fourth place and is cut off,
// which gives the rank 10000. In the third, D's 45 gets in and pushes C out. In the last, C's 50
// ties with A and goes behind it.
TEST(RankMerge, OwnScoreIsPlacedRankedAndCutBackToTheBoardsLength) {
    struct Case {
        const char* what;
        RankData board;
        int self;
        std::vector<std::string> rows;
        int selfRank;
    };
    const std::vector<Case> cases = {
        {"on the board",
         Board("B", {Row("A", 50), Row("B", 40), Row("C", 30)}),
         60,
         {"B 60 1", "A 50 2", "C 30 3"},
         1},
        {"not on it and falling off",
         Board("D", {Row("A", 50), Row("B", 40), Row("C", 30)}),
         10,
         {"A 50 1", "B 40 2", "C 30 3"},
         10000},
        {"not on it and getting on",
         Board("D", {Row("A", 50), Row("B", 40), Row("C", 30)}),
         45,
         {"A 50 1", "D 45 2", "B 40 3"},
         2},
        {"equal values keep the earlier row first",
         Board("C", {Row("A", 50), Row("B", 40), Row("C", 30)}),
         50,
         {"A 50 1", "C 50 2", "B 40 3"},
         2},
    };
    // Copies the case on purpose: Merge changes the board it is given, and the table is const.
    for (Case c : cases) {
        RankData& merged = RankManager::Merge(c.self, c.board);
        EXPECT_EQ(&merged, &c.board) << "the board itself changes";
        EXPECT_EQ(Rows(merged), c.rows) << c.what;
        EXPECT_EQ(merged.userInfo.rank, c.selfRank) << c.what;
        EXPECT_EQ(merged.userInfo.value, std::to_string(c.self)) << c.what;
    }
}

TEST(RankMerge, ACachedBoardIsAnsweredWithoutARequestAndMergedInPlace) {
    engine::Runtime rt(vesko::test::QuietOptions());
    engine::LogCapture log(rt.log());
    RankManager& rank = VK::Rank();
    EXPECT_EQ(&rank, &RankManager::GetInstance());
    // Puts a board straight into the cache under id 7, so the reads below need no server and no
    // login.
    rank._cacheData[7] = Board("B", {Row("A", 50), Row("B", 40), Row("C", 30)});
    ASSERT_TRUE(rank.HasCache(7));

    std::vector<std::string> seen;
    // kNoSelfValue means there is no score to merge, so the rows come back with their ranks still
    // 0. The callback has already run when GetRank returns; no frame is stepped in this test.
    rank.GetRank(
        7, RankManager::kNoSelfValue, [&](const RankData& b) { seen = Rows(b); }, nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"A 50 0", "B 40 0", "C 30 0"})) << "unchanged, at once";
    rank.GetRank(
        7, 60, [&](const RankData& b) { seen = Rows(b); }, nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"B 60 1", "A 50 2", "C 30 3"}));
    // The merge is done on the cached entry itself, so a later read without a score would also see
    // B at 60.
    EXPECT_EQ(Rows(rank._cacheData[7]), seen) << "the cached board is the merged one";
    EXPECT_FALSE(log.Contains("HttpManager")) << "no request for a cached board";

    rank.ClearCache(7);
    EXPECT_FALSE(rank.HasCache(7));
}

TEST(RankServer, ThreePlayersUploadAndEveryOneReadsTheBoardTheServerRanks) {
    const auto root = vesko::test::TempDir("rank-server");
    vesko::test::ServerProcess server(WithSettings(root, R"({"provinceOffsets": {
        "浙江": {"virtualCount": 10, "virtualSum": 500},
        "上海": {"virtualCount": 2, "virtualSum": 120},
        "北京": {"virtualCount": 3, "virtualSum": 45}}})"));
    // Listed out of order, so the board read later can only be right if the server sorts it. Each
    // player's Device ends with its turn of the loop, before the next one starts.
    const std::vector<std::pair<std::string, int>> players = {{"Amy", 30}, {"Bo", 50}, {"Cy", 40}};
    for (const auto& player : players) {
        const std::string name = player.first;
        const int score = player.second;
        Device d(root / name, server.BaseUrl());
        ASSERT_TRUE(d.started) << "the start-up chain did not end";
        ASSERT_NE(VK::SDK(), nullptr);
        // Each upload only raises a score: a lower one later leaves the best.
        EXPECT_EQ(d.Upload([&](auto ok, auto fail) { VK::Rank().SetRank("score", score, name, ok, fail); }),
                  std::nullopt)
            << server.Output();
        // Uses the overload that takes the score as text and no name. If it replaced the best
        // score, the board below would show 3 for everyone.
        EXPECT_EQ(
            d.Upload([&](auto ok, auto fail) { VK::Rank().SetRank("score", std::string("3"), ok, fail); }),
            std::nullopt);
    }

    // A second start of the middle player reads the board from the server, then the cache.
    Device d(root / "Cy", server.BaseUrl());
    // No own score is passed, so the rank 2 and the value 40 checked below come from the server's
    // answer and not from a local merge.
    std::optional<RankData> board = d.Read(1, RankManager::kNoSelfValue);
    ASSERT_TRUE(board) << server.Output();
    std::vector<std::string> rows;
    for (const RankInfos& r : board->rankList)
        rows.push_back(r.extendField + " " + r.value + " " + std::to_string(r.rank));
    EXPECT_EQ(rows, (std::vector<std::string>{"Bo 50 1", "Cy 40 2", "Amy 30 3"}));
    EXPECT_EQ(board->userInfo.extendField, "Cy");
    EXPECT_EQ(board->userInfo.rank, 2);
    EXPECT_EQ(board->userInfo.value, "40");
    EXPECT_TRUE(VK::Rank().HasCache(1));

    // Provinces: the loopback players count for 广东, the offsets add the others.
    auto raw = d.Provinces(&RankManager::GetProvinceRank);
    ASSERT_TRUE(raw);
    ASSERT_EQ(raw->size(), 4u);
    // The three best scores added up: 30 + 50 + 40 = 120, from 3 players. This province has no
    // offset in the settings.
    EXPECT_EQ(raw->at("广东").sum, 120);
    EXPECT_EQ(raw->at("广东").count, 3);
    EXPECT_EQ(raw->at("浙江").sortSum, 500);
    EXPECT_EQ(raw->at("浙江").sortCount, 10);
    const std::vector<std::string> order = Names(*raw);
    // Both sorted reads below contain a tie that is settled by this order: 广东 ties with 上海 on the
    // sum and with 北京 on the count. If the server's order put either of them first, the expected
    // lists would not hold.
    ASSERT_LT(std::find(order.begin(), order.end(), "广东"), std::find(order.begin(), order.end(), "上海"));
    ASSERT_LT(std::find(order.begin(), order.end(), "广东"), std::find(order.begin(), order.end(), "北京"));
    auto bySum = d.Provinces(&RankManager::GetProvinceRankSortSum);
    ASSERT_TRUE(bySum);
    // The sums are 500, 120, 120 and 45; the two equal ones keep their places from the unsorted
    // read.
    EXPECT_EQ(Names(*bySum), (std::vector<std::string>{"浙江", "广东", "上海", "北京"}))
        << "120 each: server order";
    auto byCount = d.Provinces(&RankManager::GetProvinceRankSortCount);
    ASSERT_TRUE(byCount);
    // The counts are 10, 3, 3 and 2, so 北京 now passes 上海, and 广东 stays ahead of 北京 by the server's
    // order.
    EXPECT_EQ(Names(*byCount), (std::vector<std::string>{"浙江", "广东", "北京", "上海"}))
        << "3 each: server order";
}

TEST(RankServer, LocationRefusalsAndAServerThatIsGone) {
    const auto root = vesko::test::TempDir("rank-server-fail");
    vesko::test::ServerProcess server(WithSettings(root, "{}"));
    {
        Device d(root / "device", server.BaseUrl());
        RankManager& rank = VK::Rank();
        std::vector<std::string> parts;
        // No fail callback is given; a failed lookup would show as `parts` staying empty until the
        // wait below runs out.
        rank.GetLocation([&](const std::vector<std::string>& p) { parts = p; }, nullptr);
        ASSERT_TRUE(d.StepUntil([&] { return !parts.empty(); }));
        EXPECT_EQ(parts, (std::vector<std::string>{"CN", "广东", "深圳"}));
        EXPECT_TRUE(d.log->Contains("VK.GetLocation.data = [CN,广东,深圳]"));

        std::string province, city;
        rank.GetProvince([&](const std::string& p) { province = p; }, nullptr, false);
        rank.GetCity([&](const std::string& c) { city = c; }, nullptr, false);
        // Both requests are under way together, so the wait is for the two answers in whichever
        // order they come.
        ASSERT_TRUE(d.StepUntil([&] { return !province.empty() && !city.empty(); }));
        EXPECT_EQ(province, "广东");
        EXPECT_EQ(city, "深圳");
        // The answers are also kept in PlayerPrefs, not just handed to the callbacks.
        EXPECT_EQ(engine::PlayerPrefs::GetString("rank_province"), "广东");
        EXPECT_EQ(engine::PlayerPrefs::GetString("rank_city"), "深圳");

        // The server refuses a score without a name in its envelope.
        EXPECT_EQ(d.Upload([](auto ok, auto fail) { VK::Rank().SetRank("", 5, ok, fail); }),
                  "saveRankArchive fail code:400");
        std::string text;
        EXPECT_FALSE(d.Read(99, RankManager::kNoSelfValue, &text));
        EXPECT_NE(text.find("\"code\":404"), std::string::npos) << text;
        // A failed read leaves no entry behind, not even an empty board that later reads would
        // take for the answer.
        EXPECT_FALSE(rank.HasCache(99));
    }
    // The server is gone before the second Device starts, so its login and its rank requests all
    // meet a closed address.
    server.Stop();
    Device d(root / "device", server.BaseUrl());
    EXPECT_TRUE(d.Upload([](auto ok, auto fail) { VK::Rank().SetRank("score", 5, ok, fail); }).has_value());
    // Set beforehand so that a fail callback with an empty text can still be told from one that
    // never ran.
    std::string text = "unset";
    // An own score of 5 is passed, yet no board is made up from it when the server can't be
    // reached.
    EXPECT_FALSE(d.Read(1, 5, &text));
    EXPECT_NE(text, "unset") << "the fail callback runs";
    EXPECT_FALSE(VK::Rank().HasCache(1));
}
