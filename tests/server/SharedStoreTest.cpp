// Two server processes on one database: what one saves, the other serves.

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "ServerTestSupport.h"
#include "TestFiles.h"
#include "server/Codec.h"

using namespace servertest;
using nlohmann::json;
using vesko::server::Codec;

TEST(ServerSharedStore, AnArchiveSavedThroughOneProcessIsReadThroughAnother) {
    TestDatabase db;
    auto dir = vesko::test::TempDir("vesko-server-shared");
    {
        // Both share the identity-hash key through the settings, as a studio's fleet would.
        vesko::test::WriteFile(dir / "settings.json", R"({"idHashKey": "fleet-key"})");
        vesko::test::ServerProcess a({db.url(), dir / "a", dir / "settings.json", {}});
        vesko::test::ServerProcess b({db.url(), dir / "b", dir / "settings.json", {}});
        httplib::Client ca("127.0.0.1", a.port()), cb("127.0.0.1", b.port());
        Device d;
        const char* login = "/mini/login/login?dataVersion=0&gameVersion=1&newArchiveVersion=1";
        std::string tag = Body(ca.Get(login, d.Headers()))["data"]["userTag"];
        EXPECT_EQ(Body(cb.Get(login, d.Headers()))["data"]["userTag"], tag);  // one player, not two

        json content = {{"vk_coins", json{{"t", 1}, {"k", "vk_coins"}, {"v", 250}}.dump()}};
        json save = {{"archivesVersion", "4"},
                     {"gameVersion", "1"},
                     {"archivesContent", Codec::Base64Encode(content.dump())}};
        ASSERT_EQ(Body(ca.Post("/mini/archives/saveArchives", d.Headers(), save.dump(),
                               "application/json"))["code"],
                  200);

        auto got = Body(cb.Get("/mini/archives/getArchivesCategory?gameVersion=1", d.Headers()));
        ASSERT_EQ(got["code"], 200);
        EXPECT_EQ(got["data"]["archivesVersion"], 5);
        EXPECT_EQ(json::parse(*Codec::Base64Decode(got["data"]["archivesContent"].get<std::string>())),
                  content);
        if (db.Open()->Shared()) {
            EXPECT_EQ(Body(cb.Get(login, d.Headers()))["data"]["archivesVersion"], 5);
        }
    }
    std::filesystem::remove_all(dir);
}

// Boards are served from memory: a score one process saves reaches the other's boards.
TEST(ServerSharedStore, AScoreSavedThroughOneProcessReachesTheOthersBoard) {
    TestDatabase db;
    if (!db.Open()->Shared()) return;  // the embedded store has one process by design
    auto dir = vesko::test::TempDir("vesko-server-shared");
    {
        vesko::test::ServerProcess a({db.url(), dir / "a", {}, {}});
        vesko::test::ServerProcess b({db.url(), dir / "b", {}, {}});
        httplib::Client ca("127.0.0.1", a.port()), cb("127.0.0.1", b.port());
        Device first, second;
        second.uuid = "second", second.openid = "oSecond";
        auto save = [](httplib::Client& c, const Device& d, int value) {
            json body = {{"rankContents", Codec::Base64Encode(json{{"score", value}}.dump())},
                         {"userName", d.uuid}};
            return Body(
                c.Post("/mini/archives/saveRankArchive", d.Headers(), body.dump(), "application/json"));
        };
        const char* board = "/mini/archives/getRankArchive?openId=x&paramId=1";
        ASSERT_EQ(save(ca, first, 10)["code"], 200);
        // b reads the board into memory, then a changes it twice.
        ASSERT_EQ(Body(cb.Get(board, first.Headers()))["data"]["rankList"].size(), 1u);
        ASSERT_EQ(save(ca, second, 20)["code"], 200);
        ASSERT_EQ(save(ca, first, 30)["code"], 200);
        json list;
        for (int i = 0; i < 100; ++i) {  // the change arrives shortly after its commit
            list = Body(cb.Get(board, first.Headers()))["data"]["rankList"];
            if (list.size() == 2 && list[0]["value"] == "30") break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list[0]["openId"], first.openid);
        EXPECT_EQ(list[0]["value"], "30");
        EXPECT_EQ(list[1]["openId"], second.openid);
        EXPECT_EQ(Body(cb.Get(board, second.Headers()))["data"]["userInfo"]["rank"], 2);
    }
    std::filesystem::remove_all(dir);
}

// A login of another process reports a version saved elsewhere without reading the archive:
// the announcement of the save reaches it, at the latest once its cached version expires.
TEST(ServerSharedStore, ALoginThroughAnotherProcessSoonReportsTheSavedVersion) {
    TestDatabase db;
    if (!db.Open()->Shared()) return;  // the embedded store has one process by design
    auto dir = vesko::test::TempDir("vesko-server-shared");
    {
        vesko::test::ServerProcess a({db.url(), dir / "a", {}, {}});
        vesko::test::ServerProcess b({db.url(), dir / "b", {}, {}});
        httplib::Client ca("127.0.0.1", a.port()), cb("127.0.0.1", b.port());
        Device d;
        const char* login = "/mini/login/login?dataVersion=0&gameVersion=1&newArchiveVersion=1";
        ASSERT_EQ(Body(ca.Get(login, d.Headers()))["data"]["archivesVersion"], 0);
        ASSERT_EQ(Body(cb.Get(login, d.Headers()))["data"]["archivesVersion"], 0);
        json content = {{"vk_coins", json{{"t", 1}, {"k", "vk_coins"}, {"v", 250}}.dump()}};
        for (int sent : {6, 2}) {  // 7, then 8
            json save = {{"archivesVersion", std::to_string(sent)},
                         {"gameVersion", "1"},
                         {"archivesContent", Codec::Base64Encode(content.dump())}};
            ASSERT_EQ(Body(ca.Post("/mini/archives/saveArchives", d.Headers(), save.dump(),
                                   "application/json"))["code"],
                      200);
        }
        EXPECT_EQ(Body(ca.Get(login, d.Headers()))["data"]["archivesVersion"], 8);  // its own save: at once
        auto start = std::chrono::steady_clock::now();
        int seen = 0;
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(3)) {
            seen = Body(cb.Get(login, d.Headers()))["data"]["archivesVersion"];
            if (seen == 8) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(seen, 8);
    }
    std::filesystem::remove_all(dir);
}

// Saves of one player racing through two processes: each process checks its batches against
// what it last wrote, so a write of the other in between must still be merged in, not lost.
TEST(ServerSharedStore, SavesOfOnePlayerRacingThroughTwoProcessesAllLand) {
    TestDatabase db;
    auto dir = vesko::test::TempDir("vesko-server-shared-race");
    {
        vesko::test::WriteFile(dir / "settings.json", R"({"idHashKey": "fleet-key"})");
        vesko::test::ServerProcess a({db.url(), dir / "a", dir / "settings.json", {}});
        vesko::test::ServerProcess b({db.url(), dir / "b", dir / "settings.json", {}});
        Device d;
        constexpr int kThreads = 8, kEach = 12;
        std::vector<std::vector<int>> versions(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                httplib::Client c("127.0.0.1", t % 2 ? a.port() : b.port());
                for (int i = 0; i < kEach; ++i) {
                    // Keys with the characters an array literal would otherwise take apart.
                    std::string k = "k\"{" + std::to_string(t) + ",\\" + std::to_string(i) + "} ";
                    json content = {{k, json{{"t", 0}, {"k", k}, {"v", "a,\"b\\"}}.dump()}};
                    json body = {{"archivesVersion", "0"},
                                 {"gameVersion", "1"},
                                 {"archivesContent", Codec::Base64Encode(content.dump())}};
                    auto r =
                        c.Post("/mini/archives/saveArchives", d.Headers(), body.dump(), "application/json");
                    if (!r) continue;
                    auto got = json::parse(r->body);
                    if (got["code"] == 200) versions[t].push_back(got["data"]["archivesVersion"].get<int>());
                }
            });
        for (auto& t : threads) t.join();
        std::set<int> distinct;
        for (const auto& v : versions) distinct.insert(v.begin(), v.end());
        EXPECT_EQ(distinct.size(), (std::size_t)kThreads * kEach);
        EXPECT_EQ(*distinct.rbegin(), kThreads * kEach);
        auto store = db.Open();
        auto archive =
            store->LoadArchive(store->LoginPlayer({d.umid, d.channel, d.platform, d.uuid, d.openid}, "x").id);
        EXPECT_EQ(archive.version, kThreads * kEach);
        ASSERT_EQ(archive.entries.size(), (std::size_t)kThreads * kEach);
        EXPECT_EQ(json::parse(archive.entries.begin()->second)["v"], "a,\"b\\");
    }
    std::filesystem::remove_all(dir);
}
