// The BI tracker against a real vesko-server with a BI app configured (the server checks
// every batch's sign), and against a loopback server that fails on purpose: the install
// event once per installation, the 30-event rule, the sign and the URL, the time zone
// text, and batches that fail five times going back behind newer events.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "LocalHttpServer.h"
#include "ScopedTimeZone.h"
#include "ServerProcess.h"
#include "TestFiles.h"
#include "TestRuntime.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Runtime.h"
#include "framework/bootstrap/FrameworkConfig.h"
#include "framework/utility/UtilityEcryption.h"
#include "hosts/desktop/DesktopHost.h"
#include "sdk/VK.h"
#include "sdk/VKSDKBase.h"
#include "sdk/VKSDKManager.h"
#include "sdk/android/JavaBridge.h"
#include "sdk/services/bi/TarnBrindleBI.h"
#include "server/SqliteStore.h"

using namespace VeskoSDK;
using json = nlohmann::ordered_json;

namespace {

// The id has to be the same in three places: the tracker's APPID, the member of "biApps" in the
// server's settings, and the stream name "bi/app7" under which Batches looks up what was stored.
constexpr const char* kApp = "app7";
constexpr const char* kKey = "k3y-not-a-real-one";

// A runtime on a data folder (the same folder again is the same installation), with the
// tracker pointed at `trackerUrl`; `sdkUrl` non-empty starts the SDK against it first.
struct Device {
    // The runtime comes first because the log capture and PlayerPrefs work on it. With an empty
    // `sdkUrl` the constructor returns early: VK::Init never runs and `started` stays false, so
    // such a test reaches the tracker through TarnBrindleBI::Instance().
    Device(const std::filesystem::path& data, const std::string& trackerUrl, const std::string& sdkUrl = {}) {
        rt = std::make_unique<engine::Runtime>(vesko::test::QuietOptions(data));
        log = std::make_unique<engine::LogCapture>(rt->log());
        // The three settings are static and some tests overwrite them half-way, for example with
        // another key or an empty id. Writing all of them for each Device keeps such a change from
        // reaching the next test.
        TarnBrindleBI::APIURL = trackerUrl;
        TarnBrindleBI::APPID = kApp;
        TarnBrindleBI::APPKey = kKey;
        if (sdkUrl.empty()) return;
        VeskoFramework::FrameworkConfig::BaseUrl = sdkUrl;
        // The shipped configuration asks for the privacy consent; this player gave it before.
        engine::PlayerPrefs::SetInt("vk_isPrivacy", 1);
        // The Android platform's identity comes from its host.
        VeskoSDK::JavaBridge::Use(std::make_shared<hosts::DesktopHost>(hosts::DesktopHost::Settings{}));
        VK::Init();
        started = StepUntil(
            [] { return VKSDKManager::Instance().GetChainState() == VKSDKManager::ChainState::Ended; });
    }
    // The capture was made from the runtime's log, so it is released before the runtime.
    ~Device() {
        log.reset();
        rt.reset();
    }
    bool StepUntil(const std::function<bool()>& done) { return vesko::test::StepUntil(*rt, done, 10); }
    // Counts the success lines captured since this Device was made, so `n` is cumulative: after a
    // first batch was awaited with Sent(1), the second one needs Sent(2). A new Device has a new
    // capture and starts again at 1.
    bool Sent(int n) {
        return StepUntil([&] { return log->Count("VK.TarnBrindleBI.Send.suc ") >= n; });
    }

    std::unique_ptr<engine::Runtime> rt;
    std::unique_ptr<engine::LogCapture> log;
    bool started = false;
};

// vesko-server with the app and its key configured.
struct Server {
    // `root` is declared before `process` and so is initialised first; Options then writes the
    // settings into that folder before the server process is constructed with them. Swapping the
    // two members would break this.
    Server() : root(vesko::test::TempDir("bi-server")), process(Options(root)) {}
    static vesko::test::ServerProcess::Options Options(const std::filesystem::path& root) {
        // Gives {"biApps": {"app7": key}}, an object from app id to the key its batches are signed
        // with.
        vesko::test::WriteFile(root / "settings.json", json{{"biApps", {{kApp, kKey}}}}.dump());
        vesko::test::ServerProcess::Options o;
        o.dataRoot = root;
        o.db = "sqlite:" + (root / "server.sqlite").string();
        o.config = root / "settings.json";
        return o;
    }
    // Opens the server's SQLite file directly instead of asking over HTTP, so a test sees the body
    // and headers as they were stored. At most 1000 events are asked for, far above what these
    // tests send.
    std::vector<vesko::server::EventRecord> Batches() const {
        return vesko::server::SqliteStore(root / "server.sqlite").Events(std::string("bi/") + kApp, 1000);
    }
    // The tracker's endpoint: scheme and host without the trailing "/".
    std::string TrackerUrl() const {
        std::string url = process.BaseUrl();
        url.pop_back();
        return url;
    }
    std::filesystem::path root;
    vesko::test::ServerProcess process;
};

// Keeps the order of the batch, so comparing the result with a list checks the sending order as
// well as the names.
std::vector<std::string> Actions(const json& batch) {
    std::vector<std::string> out;
    for (const json& e : batch["$events"]) out.push_back(e["$action"]);
    return out;
}

// Works as an order check only because `json` is nlohmann::ordered_json here, which keeps members
// in the order they were parsed. Plain nlohmann::json would sort them by name.
std::vector<std::string> MemberNames(const json& object) {
    std::vector<std::string> out;
    for (auto it = object.begin(); it != object.end(); ++it) out.push_back(it.key());
    return out;
}

}  // namespace

TEST(TarnBrindleBI, TheInstallGoesOutOncePerInstallationSignedAsTheServerChecks) {
    Server server;
    // The folder outlives both Device blocks below; sharing it is what makes the second one a
    // later run of the same installation.
    const auto data = vesko::test::TempDir("bi-device");
    {
        Device d(data, server.TrackerUrl(), server.process.BaseUrl());
        ASSERT_TRUE(d.started) << server.process.Output();
        TarnBrindleBI& bi = VK::BrindleBI();
        EXPECT_EQ(&bi, &TarnBrindleBI::Instance());
        bi.Init();
        ASSERT_TRUE(d.Sent(1)) << server.process.Output();
        // The mark that the install event has been dealt with. It lives in the data folder, so it
        // holds for the second Init here and also for the later run.
        EXPECT_EQ(engine::PlayerPrefs::GetInt("TarnBrindleBI"), 1);
        bi.Init();
        // Level 3 is sent, while the -1 leaves the "episode" member out altogether. As with Init,
        // no Flash follows, yet the event arrives as a batch of its own.
        bi.TrackLogin("ChineseSimplified", 3, -1);
        ASSERT_TRUE(d.Sent(2));
        for (const std::string& line : d.log->Messages())
            EXPECT_EQ(line.find(kKey), std::string::npos) << "the key is never logged: " << line;

        const auto batches = server.Batches();
        ASSERT_EQ(batches.size(), 2u) << "the second Init sends no install";
        for (const auto& b : batches) {
            const json headers = json::parse(b.headersJson);
            // The sign is the MD5 of the body's exact bytes followed by the key. It is computed
            // again over the stored body, so adding a space or reordering a member after signing
            // would make this fail.
            EXPECT_EQ(headers.value("sign", ""),
                      VeskoFramework::Utility::Ecryption::MD5HashString(b.body + kKey));
            EXPECT_EQ(headers.value("Content-Type", ""), "application/json");
        }
        const json install = json::parse(batches[0].body);
        EXPECT_EQ(MemberNames(install),
                  (std::vector<std::string>{"$uid", "$client", "$timezone", "$events"}));
        EXPECT_EQ(install["$uid"], VK::SDK()->GetOpenId());
        ASSERT_EQ(Actions(install), std::vector<std::string>{"$install"});
        const json& e = install["$events"][0];
        EXPECT_EQ(MemberNames(e),
                  (std::vector<std::string>{"$action", "$time", "$seq", "$network_type", "$app_version",
                                            "$conf_version", "$props", "level", "episode"}));
        EXPECT_EQ(e["$seq"], 1);
        EXPECT_EQ(e["level"], 1);
        EXPECT_EQ(e["episode"], 1);
        EXPECT_EQ(e["$conf_version"], 0);
        EXPECT_EQ(MemberNames(e["$props"]),
                  (std::vector<std::string>{"$device_name", "$device_model", "$cpu_type", "$memory",
                                            "$gpu_name", "$gpu_memory", "$gpu_type", "$gpu_version",
                                            "$screen_width", "$screen_height"}));
        EXPECT_EQ(e["$props"]["$screen_width"], "1080");
        EXPECT_EQ(e["$props"]["$gpu_type"], "Null") << "headless";

        const json login = json::parse(batches[1].body)["$events"][0];
        EXPECT_EQ(login["$action"], "$login");
        // The number runs on from the install's 1 although this is a new batch: `$seq` counts
        // events, not places within a batch.
        EXPECT_EQ(login["$seq"], 2);
        EXPECT_EQ(login["level"], 3);
        EXPECT_FALSE(login.contains("episode"));
        EXPECT_EQ(MemberNames(login["$props"]),
                  (std::vector<std::string>{"$os", "$os_version", "$language", "$sys_language"}));
        EXPECT_EQ(login["$props"]["$language"], "ChineseSimplified");
    }
    {
        // A later run of the same installation.
        Device d(data, server.TrackerUrl(), server.process.BaseUrl());
        ASSERT_TRUE(d.started);
        VK::BrindleBI().Init();
        // An empty list alone would not show that no install was sent, as sending empties the list
        // too. The batch count of 3 at the end of the block settles it.
        EXPECT_TRUE(VK::BrindleBI()._eventList.empty());
        VK::BrindleBI().SendEvent("$damnit");
        VK::BrindleBI().Flash();
        ASSERT_TRUE(d.Sent(1));
        EXPECT_EQ(Actions(json::parse(server.Batches().back().body)), std::vector<std::string>{"$damnit"});

        // Signed with another key, the server refuses the batch: it stays with the tracker.
        TarnBrindleBI::APPKey = "another-key";
        VK::BrindleBI().SendEvent("$incProfile");
        VK::BrindleBI().Flash();
        // Flash takes the event off the list, so a size of 1 means the batch has failed and come
        // back.
        ASSERT_TRUE(d.StepUntil([] { return VK::BrindleBI()._eventList.size() == 1; }));
        // Still the install, the login and "$damnit": the refused batch was not stored.
        EXPECT_EQ(server.Batches().size(), 3u);
    }
}

TEST(TarnBrindleBI, TheThirtiethEventSendsAllThirtyInOrder) {
    Server server;
    Device d(vesko::test::TempDir("bi-device"), server.TrackerUrl(), server.process.BaseUrl());
    ASSERT_TRUE(d.started);
    TarnBrindleBI& bi = VK::BrindleBI();
    std::vector<std::string> names;
    for (int i = 0; i < 29; ++i) {
        names.push_back("e" + std::to_string(i));
        // The three kinds of props matter later: event 0 has a filled map, events 1 to 28 have an
        // empty one, and the thirtieth is sent without the argument.
        bi.SendEvent(names.back(), i == 0 ? TarnBrindleBI::Props{{"k", "v"}} : TarnBrindleBI::Props{}, 2, -1);
    }
    // Half a second of game time, in which the 29 waiting events must stay where they are.
    for (int i = 0; i < 30; ++i) d.rt->Step(1.0 / 60);
    EXPECT_EQ(bi._eventList.size(), 29u) << "nothing sent before the 30th";
    names.push_back("e29");
    bi.SendEvent("e29");
    // Checked before another frame runs: the thirtieth SendEvent itself takes the whole list.
    EXPECT_TRUE(bi._eventList.empty());
    ASSERT_TRUE(d.Sent(1));

    const auto batches = server.Batches();
    ASSERT_EQ(batches.size(), 1u);
    const json batch = json::parse(batches[0].body);
    EXPECT_EQ(Actions(batch), names);
    // Numbering starts at 1 because this test never calls Init, so no install event takes the
    // first number.
    for (int i = 0; i < 30; ++i) EXPECT_EQ(batch["$events"][i]["$seq"], i + 1);
    EXPECT_EQ(batch["$events"][0]["$props"], (json{{"k", "v"}}));
    EXPECT_EQ(batch["$events"][1]["$props"], json::object()) << "an empty map given is an empty one sent";
    EXPECT_FALSE(batch["$events"][29].contains("$props")) << "no map, no member";
    EXPECT_FALSE(batch["$events"][29].contains("level"));
}

TEST(TarnBrindleBI, ABatchThatFailsFiveTimesGoesBackBehindTheEventsQueuedMeanwhile) {
    vesko::test::LocalHttpServer local;
    // The handler runs on the server's threads while the test reads and changes these values,
    // hence the atomics here and the mutex around the strings below.
    std::atomic<bool> failing{true};
    std::atomic<int> attempts{0};
    std::mutex mutex;
    std::vector<std::string> delivered;
    std::string path, sign;
    // The group may match nothing, so the route also takes the request sent later with an empty
    // app id, whose path ends at "/v1/track/".
    local.http().Post(R"(/v1/track/(.*))", [&](const httplib::Request& req, httplib::Response& res) {
        if (failing) {
            ++attempts;
            res.status = 500;
            res.set_content(R"({"code":500})", "application/json");
            return;
        }
        std::lock_guard lock(mutex);
        delivered.push_back(req.body);
        path = req.path;
        sign = req.get_header_value("sign");
        res.set_content(R"({"code":200,"msg":"success"})", "application/json");
    });
    local.Start();
    std::string url = local.BaseUrl();
    url.pop_back();
    Device d(vesko::test::TempDir("bi-device"), url);
    TarnBrindleBI& bi = TarnBrindleBI::Instance();

    for (const char* name : {"a1", "a2", "a3"}) bi.SendEvent(name);
    bi.Flash();
    for (const char* name : {"b1", "b2"}) bi.SendEvent(name);
    // While the first batch is being tried only b1 and b2 are queued. The size reaches 5 when a1,
    // a2 and a3 return, which happens after the fifth failed attempt.
    ASSERT_TRUE(d.StepUntil([&] { return bi._eventList.size() == 5; }));
    EXPECT_EQ(attempts, 5);
    std::vector<std::string> queued;
    for (const json& e : bi._eventList) queued.push_back(e["$action"]);
    EXPECT_EQ(queued, (std::vector<std::string>{"b1", "b2", "a1", "a2", "a3"}));

    // The next send carries all five, in that order. Without a key (none configured),
    // the sign is the body's own digest.
    failing = false;
    TarnBrindleBI::APPID = "";
    TarnBrindleBI::APPKey = "";
    bi.Flash();
    // Waits for the first success line: the batch that failed five times must not have logged one.
    ASSERT_TRUE(d.Sent(1));
    std::lock_guard lock(mutex);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(Actions(json::parse(delivered[0])), queued);
    EXPECT_EQ(path, "/v1/track/");
    EXPECT_EQ(sign, VeskoFramework::Utility::Ecryption::MD5HashString(delivered[0]));
}

TEST(TarnBrindleBI, TheTimeZoneIsThePlusSignAndTheWholeHours) {
    // Only BatchBody is called, with no events, so nothing is queued for this address.
    Device d(vesko::test::TempDir("bi-device"), "http://127.0.0.1:1");
    // POSIX zones count west of Greenwich: "UTC-8" is eight hours ahead.
    const struct {
        const char* tz;
        const char* text;
    } cases[] = {
        {"UTC-8", "+08"}, {"IST-5:30", "+05"}, {"EST5", "+-05"}, {"UTC0", "+00"}, {"NZST-12", "+12"}};
    // The text is a fixed "+" and then the hours in two digits. "IST-5:30" is five and a half
    // hours ahead and gives "+05", the minutes being dropped; "EST5" is five hours behind, so its
    // minus follows the plus: "+-05".
    for (const auto& c : cases) {
        vesko::test::ScopedTimeZone zone(c.tz);
        EXPECT_EQ(json::parse(TarnBrindleBI::BatchBody({}))["$timezone"], c.text) << c.tz;
    }
}
