// The event analytics against a real vesko-server on a fresh SQLite file: each family's
// path, body and headers as the server stored them, the level clock and its gates, the
// revive limit, and the generic events' one request per event.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ServerProcess.h"
#include "TestFiles.h"
#include "TestRuntime.h"
#include "engine/core/DateTime.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneSystem.h"
#include "framework/bootstrap/FrameworkConfig.h"
#include "game/round/GameManager.h"
#include "hosts/desktop/DesktopHost.h"
#include "sdk/VK.h"
#include "sdk/VKSDKBase.h"
#include "sdk/VKSDKManager.h"
#include "sdk/android/JavaBridge.h"
#include "sdk/services/analytics/DataAnalytics.h"
#include "server/SqliteStore.h"

using namespace VeskoSDK;
using nlohmann::json;

namespace {

// A device that has started the SDK against the server (logged in, configuration taken),
// its log captured and its own clock standing still until the test moves it.
struct Device {
    // The clock, the addresses, the saved consent and the host are all in place before VK::Init,
    // because the start-up chain relies on them. The constructor then steps frames until that
    // chain has ended.
    explicit Device(const std::string& baseUrl) {
        rt = std::make_unique<engine::Runtime>(vesko::test::QuietOptions());
        log = std::make_unique<engine::LogCapture>(rt->log());
        // Reads `now` through `this` on every call, so moving `d.now` in a test moves the SDK's
        // time at once. `now` has its value already, as member initializers run before this body.
        engine::DateTime::UtcClock() = [this] { return now; };
        VeskoFramework::FrameworkConfig::BaseUrl = baseUrl;
        VeskoFramework::FrameworkConfig::DataUrl = baseUrl + "cdn/";
        // The shipped configuration asks for the privacy consent; this player gave it before.
        engine::PlayerPrefs::SetInt("vk_isPrivacy", 1);
        // The Android platform's identity comes from its host.
        VeskoSDK::JavaBridge::Use(std::make_shared<hosts::DesktopHost>(hosts::DesktopHost::Settings{}));
        VK::Init();
        // Stays false when the chain hasn't ended within the time limit, so the tests assert
        // `started` before they go on.
        started = StepUntil(
            [] { return VKSDKManager::Instance().GetChainState() == VKSDKManager::ChainState::Ended; });
    }
    ~Device() {
        // The capture goes before the runtime whose log it was built on.
        log.reset();
        rt.reset();
    }
    // Frames until `done` holds or a few seconds of real time pass (answers take a moment).
    bool StepUntil(const std::function<bool()>& done) { return vesko::test::StepUntil(*rt, done, 5); }
    // Frames until `n` lines hold `fragment`.
    bool Answered(const std::string& fragment, int n) {
        // Counts from the start of the capture, not from this call, so `n` is a running total: a
        // test that has waited for 1 line waits for 2 to see the next.
        return StepUntil([&] { return log->Count(fragment) >= n; });
    }

    std::unique_ptr<engine::Runtime> rt;
    std::unique_ptr<engine::LogCapture> log;
    engine::DateTime now{2024, 5, 1, 9, 0, 0, 0, engine::DateTimeKind::Utc};
    bool started = false;
};

// `root` must stay declared before `process`: members are initialized in that order, and
// Options(root) reads the path to start the server.
struct Server {
    Server() : root(vesko::test::TempDir("analytics-server")), process(Options(root)) {}
    static vesko::test::ServerProcess::Options Options(const std::filesystem::path& root) {
        vesko::test::ServerProcess::Options o;
        o.dataRoot = root;
        // The file is named explicitly so that Events can open the very database the server
        // writes.
        o.db = "sqlite:" + (root / "server.sqlite").string();
        return o;
    }
    // What the server stored of a family, oldest first.
    std::vector<vesko::server::EventRecord> Events(const std::string& family) const {
        // Opens the file anew on each call while the server is still running. Wait for the
        // matching answer first, or an event may not be stored yet.
        return vesko::server::SqliteStore(root / "server.sqlite").Events(family, 1000);
    }
    std::filesystem::path root;
    vesko::test::ServerProcess process;
};

json Headers(const vesko::server::EventRecord& e) {
    return json::parse(e.headersJson);
}

// The identity headers of the SDK map, as every SDK request carries them.
void ExpectIdentity(const json& headers) {
    for (const char* name : {"umid", "uuid", "openid", "channel", "platform"}) {
        // This has to be an ASSERT: the lookup below is on a const object, where a missing key is
        // undefined behaviour. It leaves only this helper, so the test itself goes on.
        ASSERT_TRUE(headers.contains(name)) << name << " in " << headers.dump();
        EXPECT_FALSE(headers[name].get<std::string>().empty()) << name;
    }
    EXPECT_EQ(headers.value("Content-Type", ""), "application/json");
}

}  // namespace

TEST(DataAnalytics, LevelEventsCarryTheTimeTheTypeAndTheProgress) {
    Server server;
    Device d(server.process.BaseUrl());
    ASSERT_TRUE(d.started) << server.process.Output();
    DataAnalytics& analytics = VK::Analytics();
    EXPECT_EQ(&analytics, &DataAnalytics::Instance());

    // With no start time there is nothing to measure, so the win is logged as an error and not
    // sent. It is missing from the seven events expected below.
    analytics.GameWin(2, "normal");
    EXPECT_EQ(d.log->Count("VKSDK.game time error"), 1) << "a win without a start";

    analytics.GameStart(3, "normal");
    EXPECT_EQ(engine::PlayerPrefs::GetInt("vk_cur_level"), 3);
    EXPECT_EQ(engine::PlayerPrefs::GetString("vk_cur_level_model"), "normal");
    // 75.9 seconds are reported as "75": the time is cut to whole seconds, not rounded.
    d.now = d.now.AddMilliseconds(75900);
    analytics.GameFail(3, "normal", 0.456f);
    // The end of a level puts the start time back to 0, which stands for no level running; the
    // next GameStart sets it again.
    EXPECT_EQ(analytics._gameStartTime, 0);
    analytics.GameStart(4, "hard");
    // Under one second, so the win reports the time "0".
    d.now = d.now.AddMilliseconds(400);
    analytics.GameWin(4, "hard");
    // The three revives that are let through go out as types 3, 4 and 5. The fourth would be 6 and
    // is refused with the line checked below. 0.29f lies slightly below 0.29: times 100 in float
    // it rounds to 29, but widened to double first and then truncated it would give 28.
    for (int i = 0; i < 4; ++i) analytics.GameRevive(4, "hard", 0.29f);
    EXPECT_TRUE(d.log->Contains("VKSDK.DataAnalytics.GameRevive.fail action = 6"));
    // Two starts, one fail, one win and three revives make seven; the unmatched win and the fourth
    // revive send nothing.
    ASSERT_TRUE(d.Answered("DataAnalytics.SetLevelTrack.suc = ", 7));

    const auto events = server.Events("mini/events/levelRecord");
    ASSERT_EQ(events.size(), 7u);
    // Types as the calls above produce them: 0 is a start, 1 a win, 2 a fail, 3 to 5 the revives
    // in turn. All values are strings, numbers included.
    const std::vector<std::string> bodies = {
        R"({"gameVersion":"1","level":"3","model":"normal","time":"0","type":"0"})",
        R"({"gameVersion":"1","level":"3","model":"normal","time":"75","type":"2"})",
        R"({"gameVersion":"1","level":"4","model":"hard","time":"0","type":"0"})",
        R"({"gameVersion":"1","level":"4","model":"hard","time":"0","type":"1"})",
        R"({"gameVersion":"1","level":"4","model":"hard","time":"0","type":"3"})",
        R"({"gameVersion":"1","level":"4","model":"hard","time":"0","type":"4"})",
        R"({"gameVersion":"1","level":"4","model":"hard","time":"0","type":"5"})",
    };
    // The requests go out one by one in a frame; they may arrive in another order.
    std::multiset<std::string> stored, expected(bodies.begin(), bodies.end());
    for (const auto& e : events) stored.insert(e.body);
    EXPECT_EQ(stored, expected);
    for (const auto& e : events) {
        SCOPED_TRACE(e.body);
        const json h = Headers(e);
        ExpectIdentity(h);
        const std::string type = json::parse(e.body)["type"];
        // The progress travels in the `device` header, as a percentage cut to a whole number:
        // 0.456 gives 45. Starts and wins have no such header, which reads as "" below. Comparing
        // the types as text works because each is a single digit.
        const std::string device = type == "2"   ? R"({"progress":45})"
                                   : type >= "3" ? R"({"progress":29})"
                                                 : "";
        EXPECT_EQ(h.value("device", ""), device);
    }
}

TEST(DataAnalytics, ClosedGatesSendNothing) {
    Server server;
    Device d(server.process.BaseUrl());
    ASSERT_TRUE(d.started);
    DataStruct::LoginData data = *VK::SDK()->GetLoginData();
    // Changed only after the login, which would otherwise bring the server's own values, and
    // handed back through SetLoginData.
    data.gameConfig->trackNum = "50";
    data.gameConfig->vesko_reportFlag = 0;
    VK::SDK()->SetLoginData(data);
    DataAnalytics& analytics = VK::Analytics();

    analytics.GameStart(7, "normal");
    EXPECT_EQ(engine::PlayerPrefs::GetInt("vk_cur_level"), 7) << "recorded though not tracked";
    // The clock isn't started for an untracked level, though the level number is saved.
    EXPECT_EQ(analytics._gameStartTime, 0);
    EXPECT_TRUE(d.log->Contains("VKSDK.DataAnalytics.SetLevelTrack.fail LevelTrack = false"));
    ConsumeOutput spent;
    spent.action = "cost";
    spent.source = "shop";
    // Present but empty, so that the refusal comes from the closed gate and not from the check for
    // missing content.
    spent.content = std::vector<ConsumeOutputContent>{};
    analytics.ConsumeOutputEvent(spent, ConsumeOutputEventType::cost);
    analytics.CustomEvent("c1", "open_shop", "", "", "");
    // CustomEvent logs its refusal under the same name as ConsumeOutputEvent, so the two calls
    // give two equal lines.
    EXPECT_EQ(d.log->Count("VKSDK.DataAnalytics.ConsumeOutputEvent.Can = false"), 2);
    // Something that does go out, so that the closed ones have had their frames too.
    analytics.SendAdEvent(AdEventAction::show, AdEventType::banner, "b1");
    ASSERT_TRUE(d.Answered("DataAnalytics.SendAdEvent.suc", 1));
    // The advert event was sent last and has been answered, so an event that had slipped through
    // would have had its chance to arrive.
    for (const char* family :
         {"mini/events/levelRecord", "app/events/consumeOutputEvents", "app/events/customEventsPro"})
        EXPECT_TRUE(server.Events(family).empty()) << family;
}

TEST(DataAnalytics, ResourceAndCustomEvents) {
    Server server;
    Device d(server.process.BaseUrl());
    ASSERT_TRUE(d.started);
    DataAnalytics& analytics = VK::Analytics();

    ConsumeOutput earned;
    earned.action = "get";
    earned.source = "round";
    earned.level = 5;
    // Each entry is the goods, the amount and the balance after it, as the stored body below
    // spells out.
    earned.content = std::vector<ConsumeOutputContent>{{"coin", 40, 140}, {"gem", 1, 3}};
    earned.pattern = "classic";
    analytics.ConsumeOutputEvent(earned, ConsumeOutputEventType::output);
    ConsumeOutput empty = earned;
    // An empty list is valid and goes out as "[]", unlike the absent one below, which is refused.
    empty.content = std::vector<ConsumeOutputContent>{};
    // Without a pattern the request has no `device` header; the first event carries it there and
    // not in the body.
    empty.pattern.clear();
    analytics.ConsumeOutputEvent(empty, ConsumeOutputEventType::transform);
    // Refused before anything is sent, each with its own line.
    ConsumeOutput missing = earned;
    missing.content.reset();
    analytics.ConsumeOutputEvent(missing, ConsumeOutputEventType::output);
    ConsumeOutput nameless = earned;
    nameless.source.clear();
    analytics.ConsumeOutputEvent(nameless, ConsumeOutputEventType::output);
    // The record itself is complete here, so only the event type can be the reason for the
    // refusal.
    analytics.ConsumeOutputEvent(earned, ConsumeOutputEventType::None);
    EXPECT_TRUE(d.log->Contains("VKSDK.DataAnalytics.ConsumeOutputEvent.content = null"));
    EXPECT_TRUE(d.log->Contains("VKSDK.DataAnalytics.ConsumeOutputEvent.action = null or source = null"));
    EXPECT_TRUE(d.log->Contains("VKSDK.DataAnalytics.ConsumeOutputEvent.eventType = None"));

    analytics.CustomEvent("c1", "open_shop", "", "tap", "p1");
    CustomData record;
    record.eventCode = "c2";
    record.eventName = "close_shop";
    record.bundleName = "not sent";
    analytics.CustomEvent(record);
    // Two of the five calls pass the checks, the output and the transform. Waiting for both makes
    // sure they are stored before the database is read.
    ASSERT_TRUE(d.Answered("VKSDK.DataAnalytics.ConsumeOutputEvent.suc", 2));
    ASSERT_TRUE(d.Answered("VKSDK.DataAnalytics.SendCustomEvent.suc", 2));

    // vk_login_times and vk_login_days are 1 after the first start-up.
    std::map<std::string, std::string> resources;
    for (const auto& e : server.Events("app/events/consumeOutputEvents")) {
        // Keyed by event type because the two requests may arrive in either order.
        resources[json::parse(e.body)["eventType"]] = e.body;
        EXPECT_EQ(Headers(e).value("device", ""),
                  json::parse(e.body)["eventType"] == "output" ? R"({"pattern":"classic"})" : "");
    }
    // `content` is a JSON text inside a JSON string, hence the escaped quotes. The level 5 is sent
    // as "5", and number fields that were never set as "0".
    EXPECT_EQ(
        resources["output"],
        R"({"gameVersion":"1","startDayNumber":"1","startNumber":"1","action":"get",)"
        R"("content":"[{\"goods\":\"coin\",\"num\":40,\"balance\":140},{\"goods\":\"gem\",\"num\":1,\"balance\":3}]",)"
        R"("eventCode":"","eventType":"output","level":"5","rank":"0","source":"round","status":"0","timeConsume":"0"})");
    // Compared as text: the member holds the string "[]", not an array.
    EXPECT_EQ(json::parse(resources["transform"])["content"], "[]");

    std::set<std::string> custom;
    for (const auto& e : server.Events("app/events/customEventsPro")) {
        custom.insert(e.body);
        ExpectIdentity(Headers(e));
    }
    // The two forms of CustomEvent build different bodies. The one taking strings has no `type`
    // member and doesn't put "p1" in the body; the one taking a record sends its empty `action`
    // and `type` along but leaves out `bundleName`.
    EXPECT_EQ(custom,
              (std::set<std::string>{
                  R"({"eventCode":"c1","eventName":"open_shop","action":"tap","gameVersion":"1"})",
                  R"({"action":"","eventCode":"c2","eventName":"close_shop","type":"","gameVersion":"1"})",
              }));
}

TEST(DataAnalytics, ShareInviteeAndAdvertEvents) {
    Server server;
    Device d(server.process.BaseUrl());
    ASSERT_TRUE(d.started);
    DataAnalytics& analytics = VK::Analytics();

    analytics.ShareEvent("menu", "wx", ShareAction::click, "");
    // Only this share has an id, so only its request may carry `combineShareId`; the empty id
    // above leaves the header out altogether.
    analytics.ShareEvent("win", "wx", ShareAction::show, "s9");
    VeskoFramework::HttpHeader invitee;
    invitee["umid"] = VK::SDK()->GetUMID();
    invitee["inviter"] = "o9";
    analytics.SaveInviteeData(invitee);
    VKSDKManager& manager = VKSDKManager::Instance();
    // Three seconds back on a clock that stands still, so the cost time is exactly 3000 ms however
    // long the test really takes.
    manager.StartShowRewardAdTime = manager.Now().AddSeconds(-3);
    analytics.SendAdEvent(AdEventAction::playEnd, AdEventType::reward, "r1");
    // Same advert and same start time as the playEnd event, which shows that the cost time depends
    // on the action.
    analytics.SendAdEvent(AdEventAction::show, AdEventType::reward, "r1");
    ASSERT_TRUE(d.Answered("DataAnalytics.ShareEvent.suc", 2));
    ASSERT_TRUE(d.Answered("DataAnalytics.SaveInviteeData.suc", 1));
    ASSERT_TRUE(d.Answered("DataAnalytics.SendAdEvent.suc = ", 2));

    std::map<std::string, json> shares;
    for (const auto& e : server.Events("mini/events/shareEvents")) {
        // A share has no body at all; everything about it is in the headers.
        EXPECT_EQ(e.body, "");
        const json h = Headers(e);
        ExpectIdentity(h);
        // Both shares have their own location, so neither overwrites the other and the count below
        // holds.
        shares[h.value("location", "")] = h;
    }
    ASSERT_EQ(shares.size(), 2u);
    EXPECT_EQ(shares["menu"].value("action", ""), "click");
    EXPECT_EQ(shares["menu"].value("type", ""), "wx");
    EXPECT_FALSE(shares["menu"].contains("combineShareId"));
    EXPECT_EQ(shares["win"].value("action", ""), "show");
    EXPECT_EQ(shares["win"].value("combineShareId", ""), "s9");

    const auto invitees = server.Events("mini/events/saveInviteeData");
    ASSERT_EQ(invitees.size(), 1u);
    const json ih = Headers(invitees[0]);
    EXPECT_EQ(ih.value("inviter", ""), "o9");
    // The invitee request doesn't add the SDK's identity headers, unlike the other families here;
    // what the caller leaves out is missing on the server.
    EXPECT_FALSE(ih.contains("uuid")) << "the caller's map is the only one";
    EXPECT_FALSE(ih.contains("Content-Type"));

    std::map<std::string, json> ads;
    for (const auto& e : server.Events("mini/events/adRecord")) {
        ExpectIdentity(Headers(e));
        const json body = json::parse(e.body);
        ads[body["action"]] = body;
    }
    ASSERT_EQ(ads.size(), 2u);
    const json& end = ads["playEnd"];
    EXPECT_EQ(end["type"], "reward");
    EXPECT_EQ(end["advertId"], "r1");
    EXPECT_EQ(end["clickLocation"], "");
    EXPECT_EQ(end["location"], "");
    EXPECT_EQ(end["eventCostTime"], "3000");
    // Milliseconds since 1970 as a string; for the clock's fixed 2024-05-01 09:00 UTC that is
    // "1714554000000".
    EXPECT_EQ(
        end["clientTime"],
        std::to_string(static_cast<int64_t>((d.now - engine::DateTime::UnixEpoch).TotalMilliseconds())));
    EXPECT_FALSE(ads["show"].contains("eventCostTime"));
}

TEST(DataAnalytics, EachGenericEventIsOneRequestWithItsFixedMembers) {
    Server server;
    Device d(server.process.BaseUrl());
    ASSERT_TRUE(d.started);
    DataAnalytics& analytics = VK::Analytics();

    json first = json::object();
    first["coins"] = 40;
    analytics.SendEvent("level_end", first);
    // An event that was sent doesn't stay in the list, so the next one can't carry it along.
    EXPECT_TRUE(analytics._dataDicList.empty()) << "sent at once";
    json named = json::object();
    // An `eventName` in the data wins over the name passed as an argument: "ignored" appears
    // nowhere in the stored bodies.
    named["eventName"] = "own_name";
    analytics.SendEvent("ignored", named);
    json reserved = json::object();
    // `num` is one of the members the SDK adds itself, so the event is refused whole rather than
    // sent with two values for it.
    reserved["num"] = "7";
    analytics.SendEvent("bad", reserved);
    EXPECT_TRUE(d.log->Contains("VKSDK.DataAnalytics.SendEvent.fail bad brings the reserved member num"));
    // Two answers for three calls, as the refused event never becomes a request.
    ASSERT_TRUE(d.Answered("VKSDK.DataAnalytics.UpLoading.suc", 2));

    const auto batches = server.Events("app/events/batchOutputConsumeRecord");
    ASSERT_EQ(batches.size(), 2u) << "one request per event";
    std::set<std::string> bodies;
    for (const auto& e : batches) {
        bodies.insert(e.body);
        const json h = Headers(e);
        ExpectIdentity(h);
        EXPECT_EQ(h.value("miniPlatform", ""), "2") << "the Android platform's number";
    }
    // The device clock stands at 2024-05-01 09:00:00 UTC; the runtime's zone is the machine's.
    const std::string when = engine::DateTime::Now().ToString("yyyy-MM-dd HH:mm:ss");
    // Each body is an array holding one event: the caller's members come first and the fixed ones
    // follow. `DataTime` is local time, so the expected text is formatted by the same clock
    // instead of being written out.
    EXPECT_EQ(bodies, (std::set<std::string>{
                          R"([{"coins":40,"eventName":"level_end","DataTime":")" + when +
                              R"(","gameversion":1,"type":"1","mode":"2","originNum":"1","num":"1"}])",
                          R"([{"eventName":"own_name","DataTime":")" + when +
                              R"(","gameversion":1,"type":"1","mode":"2","originNum":"1","num":"1"}])",
                      }));
}

TEST(DataAnalytics, BeforeTheSdkStartsEventsAreRefusedWithALine) {
    // A bare runtime without VK::Init, so there is no login data and no configuration for the
    // analytics to use.
    engine::Runtime rt(vesko::test::QuietOptions());
    engine::LogCapture log(rt.log());
    DataAnalytics& analytics = DataAnalytics::Instance();
    analytics.SendAdEvent(AdEventAction::show, AdEventType::banner, "b1");
    analytics.ShareEvent("menu", "wx", ShareAction::show, "");
    analytics.SendEvent("early", json::object());
    EXPECT_TRUE(log.Contains("VKSDK.DataAnalytics.SendAdEvent.fail the SDK has not started"));
    EXPECT_TRUE(log.Contains("VKSDK.DataAnalytics.ShareEvent.fail the SDK has not started"));
    EXPECT_TRUE(log.Contains("VKSDK.DataAnalytics.SendEvent.fail the SDK has not started"));
    // A refused event isn't kept for later either; it is lost.
    EXPECT_TRUE(analytics._dataDicList.empty());
    analytics.GameStart(2, "normal");
    EXPECT_TRUE(log.Contains("VKSDK.DataAnalytics.SetLevelTrack.fail LevelTrack = false"));
    // The level is saved locally even before the SDK has started, as it is when tracking is
    // switched off.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("vk_cur_level"), 2);
}

// Runs the real scenes with nobody playing: the start event comes from the round, the fail event
// from the battle that follows.
TEST(GameAnalytics, ALevelLeftToItsCountdownStartsAndFailsWithTheBossUntouched) {
    Server server;
    Device d(server.process.BaseUrl());
    ASSERT_TRUE(d.started);
    d.rt->scenes().Request("Game", engine::LoadSceneMode::Single, false);
    // What the start control does; then nobody plays, the countdown runs out, and the
    // battle starts without rounds and is lost.
    ASSERT_TRUE(d.StepUntil([] { return GameManager::instance() != nullptr; }));
    GameManager::instance()->iSGameStarted = true;
    // At most 4500 frames, or 75 s of game time, stepped without a pause. The loop ends early once
    // the start event is answered; the wait after it leaves real time for an answer still on its
    // way.
    for (int i = 0; i < 60 * 75 && !d.log->Contains("DataAnalytics.SetLevelTrack.suc = "); ++i)
        d.rt->Step(1.0 / 60);
    ASSERT_TRUE(d.Answered("DataAnalytics.SetLevelTrack.suc = ", 1));
    for (int i = 0; i < 60 * 75 && engine::SceneManager::GetActiveScene().name != "Attack"; ++i)
        d.rt->Step(1.0 / 60);
    ASSERT_EQ(engine::SceneManager::GetActiveScene().name, "Attack");
    // Ten seconds of game time for the battle to be lost and its event to be sent.
    for (int i = 0; i < 60 * 10; ++i) d.rt->Step(1.0 / 60);
    // The count includes the start's answer, so 2 means that the fail event has arrived as well.
    ASSERT_TRUE(d.Answered("DataAnalytics.SetLevelTrack.suc = ", 2));

    const auto events = server.Events("mini/events/levelRecord");
    ASSERT_EQ(events.size(), 2u);
    // The order is certain here, unlike in the first test: the start was answered before the
    // battle scene was awaited, so it is the older of the two.
    EXPECT_EQ(events[0].body, R"({"gameVersion":"1","level":"1","model":"normal","time":"0","type":"0"})");
    EXPECT_EQ(Headers(events[0]).value("device", ""), "");
    // The device clock stood still, so the level took no time by it.
    EXPECT_EQ(events[1].body, R"({"gameVersion":"1","level":"1","model":"normal","time":"0","type":"2"})");
    // A progress of 0 is still sent as a header; only an event without any progress, such as the
    // start, leaves it out.
    EXPECT_EQ(Headers(events[1]).value("device", ""), R"({"progress":0})");
}
