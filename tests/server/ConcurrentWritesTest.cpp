// Writers arriving together share commits; every acknowledged write is still there after
// a SIGTERM.

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "ServerTestSupport.h"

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
