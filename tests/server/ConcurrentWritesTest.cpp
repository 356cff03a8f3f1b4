// Writers arriving together share commits; every acknowledged write is still there after
// a SIGTERM.

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "ServerTestSupport.h"
#include "server/Codec.h"

using namespace servertest;
using nlohmann::json;

TEST(ServerDurability, ConcurrentAcknowledgedWritesSurviveShutdown) {
    ServerFixture f;
    Device d;
    // Eight threads with 25 writes each make 200 writes. The advertId joins the thread and write
    // numbers, as in "3-17", so no two are alike.
    constexpr int kThreads = 8, kEach = 25;
    std::vector<std::thread> threads;
    // Sized in advance, and each thread adds to its own slot, so no lock is needed. The sum is
    // taken after the joins.
    std::vector<int> acknowledged(kThreads, 0);
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            auto c = f.Client();
            for (int i = 0; i < kEach; ++i) {
                json body = {{"advertId", std::to_string(t) + "-" + std::to_string(i)}, {"type", "reward"}};
                auto r = c.Post("/mini/events/adRecord", d.Headers(), body.dump(), "application/json");
                if (r && r->status == 200 && json::parse(r->body)["code"] == 200) ++acknowledged[t];
            }
        });
    for (auto& t : threads) t.join();
    // The server has to exit with 0 before the test opens its database.
    EXPECT_EQ(f.server().Stop(), 0);

    auto events = f.db.Open()->Events("mini/events/adRecord", 10000);
    std::set<std::string> ids;
    for (const auto& e : events) ids.insert(json::parse(e.body)["advertId"].get<std::string>());
    int total = 0;
    for (int n : acknowledged) total += n;
    EXPECT_EQ(total, kThreads * kEach) << f.server().Output().substr(0, 2000);
    // The row count shows lost or extra writes. The set of ids also catches a duplicate that makes
    // up for a lost one.
    EXPECT_EQ(events.size(), (std::size_t)total);
    EXPECT_EQ(ids.size(), (std::size_t)total);
}

// Writers of events and of one player's archive at once, the server killed while they run:
// every write acknowledged before the kill is in the store.
TEST(ServerDurability, AcknowledgedWritesSurviveAKill) {
    ServerFixture f;
    Device d;
    constexpr int kThreads = 8;
    std::atomic<bool> stop{false};
    std::vector<std::vector<std::string>> events(kThreads), keys(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            auto c = f.Client();
            c.set_read_timeout(2);
            for (int i = 0; !stop && i < 400; ++i) {
                std::string id = std::to_string(t) + "-" + std::to_string(i);
                auto post = [&]() {
                    if (t % 2) {
                        json body = {{"advertId", id}, {"type", "reward"}};
                        return c.Post("/mini/events/adRecord", d.Headers(), body.dump(), "application/json");
                    }
                    json content = {{"k" + id, json{{"t", 1}, {"k", "k" + id}, {"v", i}}.dump()}};
                    json body = {{"archivesVersion", "1"},
                                 {"archivesContent", vesko::server::Codec::Base64Encode(content.dump())}};
                    return c.Post("/mini/archives/saveArchives", d.Headers(), body.dump(),
                                  "application/json");
                };
                auto r = post();
                if (!r || r->status != 200 || json::parse(r->body)["code"] != 200) break;
                (t % 2 ? events : keys)[t].push_back(t % 2 ? id : "k" + id);
            }
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    f.server().Kill();
    stop = true;
    for (auto& t : threads) t.join();

    auto store = f.db.Open();
    std::set<std::string> stored;
    for (const auto& e : store->Events("mini/events/adRecord", 100000))
        stored.insert(json::parse(e.body)["advertId"].get<std::string>());
    auto player = store->LoginPlayer({d.umid, d.channel, d.platform, d.uuid, d.openid}, "x");
    auto archive = store->LoadArchive(player.id);
    std::size_t acknowledged = 0;
    for (int t = 0; t < kThreads; ++t) {
        acknowledged += events[t].size() + keys[t].size();
        for (const auto& id : events[t]) EXPECT_TRUE(stored.count(id)) << id;
        for (const auto& k : keys[t]) EXPECT_TRUE(archive.entries.count(k)) << k;
    }
    EXPECT_GT(acknowledged, 0u);
}

// Saves of one player at once: each gets a version of its own, the last one stays, and
// every entry is merged in.
TEST(ServerDurability, ConcurrentSavesOfOnePlayerAllLand) {
    ServerFixture f;
    Device d;
    constexpr int kThreads = 8, kEach = 10;
    std::vector<std::vector<int>> versions(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            auto c = f.Client();
            for (int i = 0; i < kEach; ++i) {
                std::string k = "k" + std::to_string(t) + "-" + std::to_string(i);
                json content = {{k, json{{"t", 1}, {"k", k}, {"v", i}}.dump()}};
                json body = {{"archivesVersion", "0"},
                             {"archivesContent", vesko::server::Codec::Base64Encode(content.dump())}};
                auto r = c.Post("/mini/archives/saveArchives", d.Headers(), body.dump(), "application/json");
                if (!r) continue;
                auto b = json::parse(r->body);
                if (b["code"] == 200) versions[t].push_back(b["data"]["archivesVersion"].get<int>());
            }
        });
    for (auto& t : threads) t.join();
    std::set<int> distinct;
    for (const auto& v : versions) distinct.insert(v.begin(), v.end());
    EXPECT_EQ(distinct.size(), (std::size_t)kThreads * kEach);
    EXPECT_EQ(*distinct.begin(), 1);
    EXPECT_EQ(*distinct.rbegin(), kThreads * kEach);
    f.server().Stop();
    auto store = f.db.Open();
    auto a =
        store->LoadArchive(store->LoginPlayer({d.umid, d.channel, d.platform, d.uuid, d.openid}, "x").id);
    EXPECT_EQ(a.version, kThreads * kEach);
    EXPECT_EQ(a.entries.size(), (std::size_t)kThreads * kEach);
}
