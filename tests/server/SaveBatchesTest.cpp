// A player's saves sent while the batch before them still commits: whatever that batch's
// outcome, every answer and the stored archive are what the saves one after another give.

#include <gtest/gtest.h>

#include <libpq-fe.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <thread>

#include "ServerTestSupport.h"

using namespace servertest;
using vesko::server::ArchiveEntryAnswerBytes;
using vesko::server::kArchiveAnswerFrame;
using vesko::server::Store;

namespace {

using Entries = std::map<std::string, std::string>;

// A connection of the test's own to the database under test.
class Sql {
public:
    explicit Sql(const std::string& url) : c_(PQconnectdb(url.c_str())) {
        if (PQstatus(c_) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(c_));
    }
    ~Sql() { PQfinish(c_); }
    std::string operator()(const std::string& sql) {
        PGresult* r = PQexec(c_, sql.c_str());
        auto status = PQresultStatus(r);
        std::string out = status == PGRES_TUPLES_OK && PQntuples(r) ? PQgetvalue(r, 0, 0) : "";
        std::string error = PQresultErrorMessage(r);
        PQclear(r);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            throw std::runtime_error(sql + ": " + error);
        return out;
    }

private:
    PGconn* c_;
};

// What one save got: its version, "refused" past the cap, or "failed".
std::string Outcome(std::optional<int> version, std::exception_ptr error) {
    if (error) return "failed";
    return version ? std::to_string(*version) : "refused";
}

struct Case {
    const char* name;
    Entries lead;               // its batch waits for a lock on the entry "base"
    Entries first;              // planned on the lead's batch committing
    std::vector<Entries> next;  // planned on the first one's batch committing
    // Another process saves too, its save waiting for the lead's batch: the version it takes
    // may be the one the first one's batch would have left.
    bool outside = false;
};

// The database refuses every entry named "poison": a batch holding one fails as a whole.
void RefusePoison(const std::string& url) {
    Sql sql(url);
    sql("ALTER TABLE archive_entries ADD CONSTRAINT refuses_poison CHECK (k <> 'poison')");
}

}  // namespace

TEST(ServerSaveBatches, TheNextBatchAnswersAsIfItRanAfterTheOneBefore) {
    {
        TestDatabase probe;
        if (!probe.Open()->Shared()) GTEST_SKIP() << "the embedded store writes one save at a time";
    }
    const Entries start = {{"base", "b"}};
    const std::string big(900, 'x'), medium(600, 'm');
    // Room for the start and the big entry, or for the start and the medium one, not for all three.
    const std::size_t cap = kArchiveAnswerFrame + ArchiveEntryAnswerBytes("base", "b") +
                            ArchiveEntryAnswerBytes("big", big) + ArchiveEntryAnswerBytes("medium", medium) -
                            1;
    const Entries lead = {{"base", "c"}};
    const Case cases[] = {
        {"refused by the cap", lead, {{"big", big + big}}, {{{"medium", medium}}, {{"small", "s"}}, {}}},
        {"failed, the next ones fitting only without it",
         lead,
         {{"big", big}, {"poison", "p"}},
         {{{"medium", medium}}, {{"small", "s"}}}},
        {"failed, the next one refused only if it had not",
         lead,
         {{"big", big}, {"poison", "p"}},
         {{{"medium", medium}}}},
        {"failed, the next ones raising the version over it",
         lead,
         {{"poison", "p"}},
         {{{"small", "s"}}, {}, {{"big", big}}, {{"medium", medium}}}},
        {"the lead failed inside its transaction",
         {{"base", "c"}, {"poison", "p"}},
         {{"big", big}},
         {{{"medium", medium}}, {{"small", "s"}}}},
        {"committed", lead, {{"big", big}}, {{{"medium", medium}}, {{"small", "s"}}, {{"big", "b"}}}},
        {"another process wrote the version it would have left",
         lead,
         {{"small", "s"}},
         {{{"medium", medium}}, {{"small", "t"}}},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Device d;
        // The saves one after another, another process's save (no entries) after the
        // `outsideAt`-th of the first and the next ones: the answers (that one's last) and the
        // archive to match.
        auto serial = [&](std::size_t outsideAt) {
            std::vector<std::string> answers;
            TestDatabase db;
            auto store = db.Open();
            RefusePoison(db.url());
            auto id = store->LoginPlayer({d.umid, d.channel, d.platform, d.uuid, d.openid}, "x").id;
            EXPECT_EQ(store->SaveArchive(id, 0, start, cap), 1);
            auto one = [&](const Entries& e) {
                try {
                    return Outcome(store->SaveArchive(id, 0, e, cap), nullptr);
                } catch (const std::exception&) {
                    return std::string("failed");
                }
            };
            answers.push_back(one(c.lead));
            std::vector<Entries> after = c.next;
            after.insert(after.begin(), c.first);
            std::string outside;
            for (std::size_t i = 0; i < after.size(); ++i) {
                if (c.outside && i == outsideAt) outside = one({});
                answers.push_back(one(after[i]));
            }
            if (c.outside) answers.push_back(outsideAt < after.size() ? outside : one({}));
            return std::make_pair(answers, store->LoadArchive(id));
        };

        TestDatabase db;
        auto store = db.Open();
        RefusePoison(db.url());
        auto id = store->LoginPlayer({d.umid, d.channel, d.platform, d.uuid, d.openid}, "x").id;
        ASSERT_EQ(store->SaveArchive(id, 0, start, cap), 1);
        auto other = db.Open();  // before the lock below: opening alters the tables
        Sql holder(db.url()), watcher(db.url());
        holder("BEGIN");
        holder("SELECT 1 FROM archive_entries WHERE player_id=" + std::to_string(id) +
               " AND k='base' FOR UPDATE");
        std::vector<std::promise<std::string>> outcomes(2 + c.next.size() + (c.outside ? 1 : 0));
        auto send = [&](Store& to, std::size_t i, const Entries& e) {
            to.SaveArchiveLater(id, 0, e, cap,
                                [&outcomes, i](std::optional<int> v, std::exception_ptr error) {
                                    outcomes[i].set_value(Outcome(v, error));
                                });
        };
        auto waitForLocks = [&](const char* n) {
            for (int i = 0;
                 watcher("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                         "AND wait_event_type = 'Lock'") != n;
                 ++i) {
                ASSERT_LT(i, 500) << "never " << n << " waiting for a lock";
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        };
        send(*store, 0, c.lead);
        waitForLocks("1");
        // Another process's save waits for the lead's batch, which holds the player's row, and
        // writes right after it, or after the first one's batch, or the next ones'.
        if (c.outside) {
            send(*other, outcomes.size() - 1, {});
            waitForLocks("2");
        }
        // While the lead's batch waits, the first goes in behind it; the next ones wait for the
        // lead's answer and go in behind the first.
        send(*store, 1, c.first);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        for (std::size_t i = 0; i < c.next.size(); ++i) send(*store, 2 + i, c.next[i]);
        holder("COMMIT");
        std::vector<std::string> got;
        for (auto& o : outcomes) got.push_back(o.get_future().get());
        auto archive = store->LoadArchive(id);
        bool matched = false;
        std::string seen;
        for (std::size_t at = 0; at <= (c.outside ? 1 + c.next.size() : 0) && !matched; ++at) {
            auto [answers, stored] = serial(at);
            matched =
                answers == got && stored.version == archive.version && stored.entries == archive.entries;
            for (const auto& a : answers) seen += a + " ";
            seen += "/ ";
        }
        std::string gotText;
        for (const auto& a : got) gotText += a + " ";
        EXPECT_TRUE(matched) << "got " << gotText << "version " << archive.version
                             << "; one after another: " << seen;
    }
}

// With one connection only, a player whose saves never stop coming still lets reads through.
TEST(ServerSaveBatches, ReadsGetTheConnectionWhileSavesKeepComing) {
    TestDatabase db;
    auto store = Store::Open(db.url(), 1);
    Device d;
    auto id = store->LoginPlayer({d.umid, d.channel, d.platform, d.uuid, d.openid}, "x").id;
    // Senders that keep 64 saves waiting or in flight: the player's queue is never empty.
    std::atomic<bool> stop{false};
    std::atomic<int> saved{0}, failed{0}, outstanding{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < 2; ++t)
        senders.emplace_back([&] {
            while (!stop) {
                if (outstanding >= 64) {
                    std::this_thread::yield();
                    continue;
                }
                ++outstanding;
                store->SaveArchiveLater(id, 0, {{"k", "v"}}, 1 << 20,
                                        [&](std::optional<int> v, std::exception_ptr error) {
                                            ++(v && !error ? saved : failed);
                                            --outstanding;
                                        });
            }
        });
    while (saved < 50) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    int version = 0;
    for (int i = 0; i < 10; ++i) {
        auto a = store->LoadArchive(id);
        EXPECT_GE(a.version, version);
        version = a.version;
    }
    stop = true;
    for (auto& t : senders) t.join();
    while (outstanding > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(store->LoadArchive(id).version, saved.load());
}

// Players whose saves keep coming take turns on one runner: every save lands once, and each
// player's answers are the versions one after another.
TEST(ServerSaveBatches, PlayersSharingOneRunnerTakeTurnsAndAllLand) {
    TestDatabase db;
    auto store = Store::Open(db.url(), 2);
    constexpr int kPlayers = 4, kThreads = 3, kEach = 30;
    std::vector<std::int64_t> ids;
    for (int p = 0; p < kPlayers; ++p) {
        Device d;
        d.uuid += std::to_string(p);
        ids.push_back(store->LoginPlayer({d.umid, d.channel, d.platform, d.uuid, d.openid}, "x").id);
    }
    std::vector<std::vector<int>> versions(kPlayers);
    std::mutex m;
    std::vector<std::thread> threads;
    for (int p = 0; p < kPlayers; ++p)
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, p, t] {
                for (int i = 0; i < kEach; ++i) {
                    auto v = store->SaveArchive(ids[p], 0, {{"k" + std::to_string(t), std::to_string(i)}},
                                                1 << 20);
                    std::lock_guard lock(m);
                    versions[p].push_back(v.value_or(-1));
                }
            });
    for (auto& t : threads) t.join();
    for (int p = 0; p < kPlayers; ++p) {
        std::sort(versions[p].begin(), versions[p].end());
        std::vector<int> expected(kThreads * kEach);
        std::iota(expected.begin(), expected.end(), 1);
        EXPECT_EQ(versions[p], expected) << "player " << p;
        auto a = store->LoadArchive(ids[p]);
        EXPECT_EQ(a.version, kThreads * kEach);
        EXPECT_EQ(a.entries.size(), (std::size_t)kThreads);
        for (const auto& [k, v] : a.entries) EXPECT_EQ(v, std::to_string(kEach - 1)) << k;
    }
}
