// Start-up, login with the operator's game configuration, server time, shutdown.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "ServerTestSupport.h"
#include "TestFiles.h"

using namespace servertest;
using nlohmann::json;

namespace {
// Each test starts its own server through ServerFixture and talks to it over HTTP, so no player,
// tag or edited configuration carries over from one test to the next. Most of them log in through
// this path with a Device's headers as the identity, then read the JSON envelope that comes back.
// Where a test needs the whole log or a restart, it stops the server first.
const char* kLogin = "/mini/login/login?dataVersion=0&gameVersion=1&newArchiveVersion=1";
}

TEST(ServerLogin, HealthAndTimeAnswerTheEnvelope) {
    ServerFixture f;
    auto c = f.Client();
    auto h = Body(c.Get("/healthz"));
    EXPECT_EQ(h["code"], 200);

    // Taken before the request, so the server's answer cannot be lower while both read the same
    // machine's clock. The lower bound also pins the unit: with 1700000000000 here, an answer in
    // seconds would be 1700000000 and fail.
    auto before = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
    auto r = c.Get("/tool/time");  // no headers at all
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    auto t = json::parse(r->body);
    EXPECT_EQ(t["code"], 200);
    ASSERT_TRUE(t["data"].is_number_integer());
    EXPECT_GE(t["data"].get<long long>(), before);
    EXPECT_LT(t["data"].get<long long>(), before + 10000);
}

TEST(ServerLogin, FirstLoginCreatesThePlayerWithATagThatStays) {
    ServerFixture f;
    auto c = f.Client();
    Device d;
    auto first = Body(c.Get(kLogin, d.Headers()));
    ASSERT_EQ(first["code"], 200) << first.dump();
    const auto& data = first["data"];
    EXPECT_EQ(data["archivesVersion"], 0);
    std::string tag = data["userTag"];
    EXPECT_FALSE(tag.empty());
    // The shipped configuration: banners and interstitials on, interval pacing, privacy required, real-name
    // off.
    const auto& gc = data["gameConfig"];
    EXPECT_EQ(gc["ad_offer"], 1);
    EXPECT_EQ(gc["ad_icon"], 1);
    EXPECT_GE(gc["ad_interval"]["interval"].get<int>(), 12);
    EXPECT_EQ(gc["isprotocol"], 0);
    EXPECT_EQ(gc["isVerified"], false);
    EXPECT_TRUE(data["adConfig"].is_object());

    // A second login from the same device must find the player created above, not make another one
    // with a new tag.
    EXPECT_EQ(Body(c.Get(kLogin, d.Headers()))["data"]["userTag"], tag);
    // Same tag after a restart: it lives in the store.
    f.server().Stop();
    // The new process gets the same database and data directory but none of the first one's
    // memory. It needs a client of its own, since the first is tied to the stopped server's port.
    vesko::test::ServerProcess again({f.db.url(), f.dir / "data", {}, {}});
    httplib::Client c2("127.0.0.1", again.port());
    EXPECT_EQ(Body(c2.Get(kLogin, d.Headers()))["data"]["userTag"], tag);
}

TEST(ServerLogin, MalformedLoginsGetACodeAndAMessage) {
    ServerFixture f;
    auto c = f.Client();
    Device d;
    auto noUuid = d.Headers();
    noUuid.erase("uuid");
    struct Case {
        const char* name;
        std::string path;
        httplib::Headers headers;
    } cases[] = {
        {"no identity", kLogin, {}},
        {"no uuid", kLogin, noUuid},
        {"no game version", "/mini/login/login?dataVersion=0", d.Headers()},
        {"bad game version", "/mini/login/login?gameVersion=one", d.Headers()},
    };
    for (const auto& k : cases) {
        auto r = c.Get(k.path, k.headers);
        ASSERT_TRUE(r) << k.name;
        auto b = json::parse(r->body);
        EXPECT_NE(b["code"], 200) << k.name;
        // A missing or non-string message makes get throw, which fails the test just as an empty
        // one does.
        EXPECT_FALSE(b["msg"].get<std::string>().empty()) << k.name;
    }
}

TEST(ServerLogin, AnEditedGameConfigurationIsServedWithoutARestart) {
    ServerFixture f;
    auto c = f.Client();
    Device d;
    auto file = f.dir / "data" / "game-config.json";
    ASSERT_TRUE(std::filesystem::exists(file));
    json cfg = json::parse(std::ifstream(file));
    // The shipped value is false, as the first-login test checks, so true can only come from this
    // edit.
    cfg["gameConfig"]["isVerified"] = true;
    cfg["gameConfig"]["trackNum"] = "50";
    vesko::test::WriteFile(file, cfg.dump());

    // The server looks at the file about once a second.
    json data;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // At least one login runs, so data is filled whatever the deadline. Running out of time only
    // ends the loop; the expectations after it decide.
    do {
        data = Body(c.Get(kLogin, d.Headers()))["data"];
        if (data["gameConfig"]["isVerified"] == true) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    EXPECT_EQ(data["gameConfig"]["isVerified"], true);
    EXPECT_EQ(data["gameConfig"]["trackNum"], "50");

    // A broken edit keeps the last good configuration.
    vesko::test::WriteFile(file, "{\"gameConfig\": [oops");
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    // Without this wait the last login could be answered before the server had looked at the
    // broken file, and would prove nothing.
    while (f.server().Output().find("keeping the previous game configuration") == std::string::npos &&
           std::chrono::steady_clock::now() < until) {
        c.Get(kLogin, d.Headers());
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    auto kept = Body(c.Get(kLogin, d.Headers()));
    EXPECT_EQ(kept["code"], 200);
    // Still true, the edited value: the server fell back to the last good edit and not to the
    // shipped false.
    EXPECT_EQ(kept["data"]["gameConfig"]["isVerified"], true);
}

TEST(ServerLogin, StopsCleanlyOnSigtermAndLogsEveryRequestAsJson) {
    ServerFixture f;
    auto c = f.Client();
    Device d;
    ASSERT_EQ(Body(c.Get(kLogin, d.Headers()))["code"], 200);
    // Stopping comes before reading the output, so the closing message and the login's log line
    // are both in it.
    EXPECT_EQ(f.server().Stop(), 0);
    std::string out = f.server().Output();
    std::istringstream lines(out);
    std::string line;
    int logged = 0;
    while (std::getline(lines, line)) {
        // Plain text lines are mixed in with the JSON ones and are skipped; a line that opens with
        // a brace but does not parse throws and fails the test.
        if (line.empty() || line[0] != '{') continue;
        auto j = json::parse(line);
        EXPECT_TRUE(j.contains("path") && j.contains("status") && j.contains("remote") && j.contains("ms"));
        // The logged path has no query string: the request was kLogin with its parameters, yet the
        // bare path must match.
        if (j["path"] == "/mini/login/login") ++logged;
        // No identity header value reaches the log.
        EXPECT_EQ(line.find(d.uuid), std::string::npos);
    }
    EXPECT_EQ(logged, 1);
    EXPECT_NE(out.find("vesko-server stopped"), std::string::npos);
}

// Shows that the server starts with all of these set together and answers; what each value changes
// is not checked here.
TEST(ServerLogin, EveryDocumentedSettingIsAccepted) {
    ServerFixture f(R"({"threads": 4, "dbConnections": 3, "maxBodyBytes": 65536, "maxArchiveBytes": 1048576,
                       "maxMergedArchiveBytes": 4194304, "eventsPerMinute": 100, "biReplayWindowSeconds": 60,
                       "boardSize": 10, "accessLog": ""})");
    auto c = f.Client();
    EXPECT_EQ(Body(c.Get("/healthz"))["code"], 200);
}
