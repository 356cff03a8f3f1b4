// The built game played by its bot for 120 seconds of game time against a real
// vesko-server with a BI app configured: the server holds the level start and win events
// of the levels played, the coins those levels paid as resource events, and the install
// and login batches, signed with the key the game was given (the server checks the sign).

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ServerProcess.h"
#include "TestCommand.h"
#include "TestFiles.h"
#include "server/Codec.h"
#include "server/SqliteStore.h"

using nlohmann::json;

namespace {

const std::string kBin = VESKO_BINARY_DIR "/bin/";
const std::string kResources = VESKO_SOURCE_DIR "/resources";
constexpr const char* kApp = "vesko-game";
constexpr const char* kKey = "a-test-signing-key";

struct Level {
    int number = 0;
    int reward = 0;
};

// The levels the bot won and then moved on from (it played the next level's round): their
// events went out well before the run ended (whatever is in flight in the last frames of a
// run goes down with the process). Left out too: levels started before the login brought
// the configuration, whose level switch is closed until then (a fast headless run on a
// busy machine can get there first); the game says so for each.
std::vector<Level> LevelsPlayedThrough(const std::string& output) {
    std::vector<Level> won;
    std::set<int> caught;
    int untracked = 0;
    bool loggedIn = false;
    std::istringstream in(output);
    std::smatch m;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("VKSDK.SDK.GetOnLineDataSuc", 0) == 0) loggedIn = true;
        if (!loggedIn && line.rfind("VKSDK.DataAnalytics.SetLevelTrack.fail LevelTrack = false", 0) == 0)
            ++untracked;
        if (std::regex_search(line, m, std::regex(R"(^autoplay: level (\d+) caught)")))
            caught.insert(std::stoi(m[1]));
        if (std::regex_search(line, m, std::regex(R"(^autoplay: battle (\d+) won in .* reward (\d+))")))
            won.push_back({std::stoi(m[1]), std::stoi(m[2])});
    }
    std::erase_if(won,
                  [&](const Level& l) { return l.number <= untracked || !caught.contains(l.number + 1); });
    return won;
}

}  // namespace

TEST(GameAnalytics, AnAutoplayRunLeavesItsLevelsCoinsAndBIBatchesOnTheServer) {
    ASSERT_TRUE(std::filesystem::exists(kBin + "vesko-game")) << "build the vesko-game target first";
    const auto root = vesko::test::TempDir("game-analytics");
    vesko::test::WriteFile(root / "server.json", json{{"biApps", {{kApp, kKey}}}}.dump());
    vesko::test::ServerProcess::Options o;
    o.dataRoot = root / "server";
    o.db = "sqlite:" + (root / "server" / "server.sqlite").string();
    o.config = root / "server.json";
    vesko::test::ServerProcess server(o);
    const auto keyFile = root / "bi.key";
    vesko::test::WriteFile(keyFile, std::string(kKey) + "\n");
    chmod(keyFile.c_str(), 0600);

    int status = -1;
    const std::string output = vesko::test::RunCommand(
        kBin + "vesko-game --headless --autoplay --seconds 120 --resources " + kResources + " --data-dir " +
            (root / "game").string() + " --server " + server.BaseUrl() + " --bi-app " + kApp +
            " --bi-key-file " + keyFile.string(),
        &status);
    ASSERT_EQ(status, 0) << output;
    EXPECT_EQ(output.find(kKey), std::string::npos) << "the key is never logged";
    const std::vector<Level> levels = LevelsPlayedThrough(output);
    ASSERT_GE(levels.size(), 3u) << output;

    vesko::server::SqliteStore store(root / "server" / "server.sqlite");
    std::set<std::string> levelEvents;
    for (const auto& e : store.Events("mini/events/levelRecord", 1000)) {
        const json h = json::parse(e.headersJson);
        for (const char* name : {"umid", "uuid", "openid", "channel", "platform"})
            EXPECT_FALSE(h.value(name, "").empty()) << name << " " << e.headersJson;
        EXPECT_EQ(h.value("Content-Type", ""), "application/json");
        // The time is whole seconds of the device's clock: this run is faster than that.
        levelEvents.insert(std::regex_replace(e.body, std::regex(R"("time":"\d+")"), R"("time":"T")"));
    }
    std::map<std::string, std::string> payments;
    for (const auto& e : store.Events("app/events/consumeOutputEvents", 1000)) {
        const json body = json::parse(e.body);
        payments[body.value("source", "") + "/" + body.value("level", "")] = body.value("content", "");
        EXPECT_EQ(body.value("eventType", ""), "output") << "the bot spends nothing";
    }
    for (const Level& l : levels) {
        SCOPED_TRACE("level " + std::to_string(l.number));
        const std::string n = std::to_string(l.number);
        EXPECT_TRUE(levelEvents.contains(R"({"gameVersion":"1","level":")" + n +
                                         R"(","model":"normal","time":"T","type":"0"})"))
            << "started";
        EXPECT_TRUE(levelEvents.contains(R"({"gameVersion":"1","level":")" + n +
                                         R"(","model":"normal","time":"T","type":"1"})"))
            << "won";
        // Five coins a catch, reported once for the round; the win's reward on its own.
        ASSERT_TRUE(payments.contains("round_catch/" + n));
        EXPECT_EQ(json::parse(payments["round_catch/" + n])[0]["num"], 5 * l.reward) << "one round a catch";
        ASSERT_TRUE(payments.contains("battle_win/" + n));
        EXPECT_EQ(json::parse(payments["battle_win/" + n])[0]["num"], l.reward);
    }

    // Each is a batch of its own, sent one after the other; they may arrive in either order.
    std::map<int, std::string> actions;
    for (const auto& e : store.Events(std::string("bi/") + kApp, 100)) {
        EXPECT_EQ(json::parse(e.headersJson).value("sign", ""), vesko::server::Codec::Md5Hex(e.body + kKey));
        const json batch = json::parse(e.body);
        for (const json& event : batch["$events"]) actions[event["$seq"]] = event["$action"];
    }
    EXPECT_EQ(actions, (std::map<int, std::string>{{1, "$install"}, {2, "$login"}})) << output;
}

TEST(GameAnalytics, WithoutAnAppIdAndKeyTheTrackerSaysOnceThatItIsOff) {
    ASSERT_TRUE(std::filesystem::exists(kBin + "vesko-game")) << "build the vesko-game target first";
    const auto data = vesko::test::TempDir("game-analytics-off");
    const std::string output = vesko::test::RunCommand("env -u VESKO_BI_APP -u VESKO_BI_KEY " + kBin +
                                                       "vesko-game --headless --frames 5 --resources " +
                                                       kResources + " --data-dir " + data.string());
    std::istringstream in(output);
    int off = 0;
    for (std::string line; std::getline(in, line);) off += line.rfind("VK.TarnBrindleBI is off", 0) == 0;
    EXPECT_EQ(off, 1) << output;
    const std::string refused = vesko::test::RunCommand(
        kBin + "vesko-game --headless --frames 1 --bi-app a --bi-key-file " + (data / "missing").string() +
        " --resources " + kResources + " --data-dir " + data.string());
    EXPECT_NE(refused.find("vesko-game: "), std::string::npos) << refused;
}
