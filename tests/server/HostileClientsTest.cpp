// What clients that do not play by the rules get: configurations the client cannot read,
// archives too large to download again, text cut inside a character, NUL characters,
// forged identities, replayed BI batches and floods of events.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "ServerTestSupport.h"
#include "TestFiles.h"
#include "server/Codec.h"

using namespace servertest;
using nlohmann::json;
using vesko::server::Codec;

namespace {

const char* kLogin = "/mini/login/login?dataVersion=0&gameVersion=1&newArchiveVersion=1";

// The entry is returned as JSON text, not as an object, so an archive maps each key to a string.
// Dumping the archive later quotes this text a second time.
std::string Entry(const std::string& k, const json& v) {
    return json{{"t", 0}, {"k", k}, {"v", v}}.dump();
}

// Sends the archive as base64 text inside a JSON body and returns the parsed answer. The version
// sent is "1" on every call, so callers that save repeatedly rely on the server doing its own
// counting.
json SaveJson(httplib::Client& c, const Device& d, const json& content) {
    json body = {{"archivesVersion", "1"}, {"archivesContent", Codec::Base64Encode(content.dump())}};
    return Body(c.Post("/mini/archives/saveArchives", d.Headers(), body.dump(), "application/json"));
}

// Same archive as SaveJson, but the body is the raw gzip stream, so the version has to travel as a
// header. The headers are a local copy, which leaves the device unchanged for the next request.
json SaveGzip(httplib::Client& c, const Device& d, const json& content) {
    auto h = d.Headers();
    h.emplace("archivesVersion", "1");
    return Body(c.Post("/mini/archives/mongoSaveArchives", h, Codec::Gzip(content.dump()),
                       "application/octet-stream"));
}

}  // namespace

TEST(ServerHostile, AGameConfigurationTheClientCannotReadIsNotServed) {
    ServerFixture f;
    auto c = f.Client();
    Device d;
    auto file = f.dir / "data" / "game-config.json";
    // Read before anything is overwritten: this is the good configuration that every later login
    // is compared with.
    json cfg = json::parse(std::ifstream(file));
    struct Case {
        const char* field;
        json value;
        // Selects the section that receives the bad field: adConfig when true, gameConfig
        // otherwise.
        bool ad = false;
    } cases[] = {
        {"isprotocol", "0"},
        {"isVerified", 1},
        {"trackNum", 100},
        {"ad_interval", json{{"interval", 1.5}}},
        {"gameCustom", json{{"a", 1}}},
        {"bid", json::array({1}), true},
    };
    for (const auto& k : cases) {
        // Each case starts from a fresh copy of the good configuration, so the file holds exactly
        // one bad field at a time.
        json bad = cfg;
        bad[k.ad ? "adConfig" : "gameConfig"][k.field] = k.value;
        vesko::test::WriteFile(file, bad.dump());
        std::string named = std::string(k.ad ? "adConfig." : "gameConfig.") + k.field;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        // Logs in every 50 ms until the server output names the bad field, for example
        // "gameConfig.trackNum". After 3 seconds it gives up, and the expectations below report
        // the failure instead of the test hanging.
        while (f.server().Output().find(named) == std::string::npos &&
               std::chrono::steady_clock::now() < until) {
            c.Get(kLogin, d.Headers());
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_NE(f.server().Output().find("keeping the previous game configuration"), std::string::npos);
        EXPECT_NE(f.server().Output().find(named), std::string::npos) << named;
        auto login = Body(c.Get(kLogin, d.Headers()));
        ASSERT_EQ(login["code"], 200);
        // Both sections are compared with the good configuration, so a bad field in one must not
        // let the other be half applied.
        EXPECT_EQ(login["data"]["gameConfig"], cfg["gameConfig"]) << named;
        EXPECT_EQ(login["data"]["adConfig"], cfg["adConfig"]) << named;
    }
    // No case ever writes a valid file, so a reload message would mean that one of the bad ones
    // was accepted.
    EXPECT_EQ(f.server().Output().find("game configuration reloaded"), std::string::npos);
}

TEST(ServerHostile, AnArchiveStopsAtTheDownloadCapAndTheStoredOneIsKept) {
    constexpr std::size_t kCap = 300000;
    // The number in this configuration must stay equal to kCap, which the size checks below use.
    ServerFixture f(R"({"maxMergedArchiveBytes": 300000})");
    auto c = f.Client();
    Device d;
    // Quotes and backslashes grow most once quoted twice inside the compressed answer.
    std::string plain(40000, 'a'), quoted(20000, '"');
    int saved = 0;
    json stored = json::object();
    // Even rounds send quotes and odd rounds plain text, while every third round goes through the
    // gzip upload, so one archive is built from both kinds of text over both paths.
    for (int i = 0; i < 40; ++i) {
        std::string k = "k" + std::to_string(i);
        json content = {{k, Entry(k, i % 2 ? plain : quoted)}};
        auto r = i % 3 ? SaveJson(c, d, content) : SaveGzip(c, d, content);
        if (r["code"] != 200) {
            // The first refusal ends the loop and must be a 413 with a message. The mirror in
            // stored is updated only after a success, so the refused entry is not expected back.
            EXPECT_EQ(r["code"], 413) << r.dump();
            EXPECT_FALSE(r["msg"].get<std::string>().empty());
            break;
        }
        stored[k] = content[k];
        ++saved;
    }
    // At least two saves must succeed so that merging is exercised, and fewer than 40 shows that
    // the loop ended on a refusal.
    ASSERT_GT(saved, 1);
    ASSERT_LT(saved, 40) << "the cap was never reached";
    // Smaller saves that fit still go in; replacing an entry counts only its new size.
    json small = {{"k0", Entry("k0", "x")}};
    ASSERT_EQ(SaveJson(c, d, small)["code"], 200);
    stored["k0"] = small["k0"];
    ASSERT_EQ(SaveJson(c, d, {{"big", Entry("big", std::string(100000, 'b'))}})["code"], 200);
    stored["big"] = Entry("big", std::string(100000, 'b'));
    // The first successful save yields version 2, so the version is one more than the number of
    // successful saves: the loop's plus the two above. With saved at 2 that is 5. The refused save
    // must not raise it.
    int version = saved + 3;

    auto j = c.Get("/mini/archives/getArchivesCategory?gameVersion=1", d.Headers());
    ASSERT_TRUE(j);
    EXPECT_LE(j->body.size(), kCap);
    auto jb = json::parse(j->body);
    EXPECT_EQ(jb["data"]["archivesVersion"], version);
    EXPECT_EQ(json::parse(*Codec::Base64Decode(jb["data"]["archivesContent"].get<std::string>())), stored);
    auto g = c.Get("/mini/archives/mongoGetArchives?gameVersion=1", d.Headers());
    ASSERT_TRUE(g);
    auto inflated = Codec::Gunzip(g->body, 64 << 20);
    ASSERT_TRUE(inflated);
    // The cap applies to the inflated size. The compressed size would say little, since long runs
    // of one character shrink to almost nothing.
    EXPECT_LE(inflated->size(), kCap);
    // Here archivesContent is a string holding JSON, so it is parsed a second time. That nesting
    // is why one quote in an entry takes 8 bytes in this answer: 2 in the entry, 4 in the archive,
    // 8 here.
    EXPECT_EQ(json::parse(json::parse(*inflated)["archivesContent"].get<std::string>()), stored);
}

TEST(ServerHostile, BoardTextsAreCutOnCharacterBoundaries) {
    ServerFixture f;
    auto c = f.Client();
    // 3-byte characters after an ASCII prefix of 0..2 bytes: every place the 512-byte cut can fall.
    for (int prefix = 0; prefix < 3; ++prefix) {
        Device d;
        // A separate identity per prefix keeps the three rounds from updating the same player.
        d.uuid = "cut" + std::to_string(prefix);
        d.openid = "o" + d.uuid;
        std::string name(prefix, 'a');
        while (name.size() < 600) name += "中";
        json body = {{"rankContents", Codec::Base64Encode(json{{"score", 10 + prefix}}.dump())},
                     {"userName", name},
                     {"avatar", name},
                     {"extendField", name}};
        auto r = Body(c.Post("/mini/archives/saveRankArchive", d.Headers(), body.dump(), "application/json"));
        ASSERT_EQ(r["code"], 200) << prefix;
        auto board = c.Get("/mini/archives/getRankArchive?openId=x&paramId=1", d.Headers());
        ASSERT_TRUE(board);
        ASSERT_EQ(board->status, 200) << prefix << " " << board->body.substr(0, 200);
        auto self = json::parse(board->body)["data"]["userInfo"];
        for (const char* k : {"userName", "avatar", "extendField"}) {
            std::string got = self[k];
            EXPECT_LE(got.size(), 512u);
            // 170 whole characters take 510 bytes, so prefixes of 0, 1 and 2 bytes should give
            // 510, 511 and 512. Anything shorter has lost a character that would have fitted.
            EXPECT_GE(got.size(), 510u);
            EXPECT_EQ(got, name.substr(0, got.size())) << k << " " << prefix;
            EXPECT_EQ(got.find("\xEF\xBF\xBD"), std::string::npos) << k << " " << prefix;  // U+FFFD
        }
    }
}

TEST(ServerHostile, NulCharactersAreRefusedAndStoreNothing) {
    ServerFixture f;
    auto c = f.Client();
    Device d;
    // This save gives the archive a known state, version 2 with one entry, which the refused
    // requests must leave alone.
    ASSERT_EQ(SaveJson(c, d, {{"a", Entry("a", "one")}})["code"], 200);

    auto file = c.Get("/cdn/comm/company/vesko/app/src/main/assets/privacypolicy.txt%00.jpg");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->status, 400);
    // The .jpg after the NUL must not decide the content type of the answer.
    EXPECT_EQ(file->get_header_value("Content-Type").find("image"), std::string::npos);

    // The explicit length is needed: built from the literal alone, the string would end at the NUL
    // and hold just "a".
    std::string nul("a\0b", 3);
    EXPECT_EQ(SaveJson(c, d, {{nul, Entry(nul, "two")}})["code"], 400);
    EXPECT_EQ(SaveGzip(c, d, {{nul, Entry(nul, "two")}})["code"], 400);
    // Posts a score with optional profile fields. The scores are encoded separately, so a NUL can
    // be placed either in the outer body or inside the base64 content.
    auto rank = [&](const json& extra, const json& scores) {
        json body = extra;
        body["rankContents"] = Codec::Base64Encode(scores.dump());
        return Body(c.Post("/mini/archives/saveRankArchive", d.Headers(), body.dump(), "application/json"));
    };
    EXPECT_EQ(rank({{"userName", nul}}, {{"score", 1}})["code"], 400);
    EXPECT_EQ(rank({{"city", nul}}, {{"score", 1}})["code"], 400);
    EXPECT_EQ(rank(json::object(), {{std::string("sc\0re", 5), 1}})["code"], 400);
    json sub = {{"template_id", nul}, {"data", "{}"}, {"expire", "1"}};
    EXPECT_EQ(
        Body(c.Post("/mini/subscribe/subscribeMessage", d.Headers(), sub.dump(), "application/json"))["code"],
        400);

    auto a = Body(c.Get("/mini/archives/getArchivesCategory?gameVersion=1", d.Headers()));
    EXPECT_EQ(a["data"]["archivesVersion"], 2);
    // The extra parentheses around the expected value keep the comma inside its braces from
    // splitting the macro's arguments.
    EXPECT_EQ(json::parse(*Codec::Base64Decode(a["data"]["archivesContent"].get<std::string>())),
              (json{{"a", Entry("a", "one")}}));
    auto board = Body(c.Get("/mini/archives/getRankArchive?openId=x&paramId=1", d.Headers()));
    EXPECT_TRUE(board["data"]["rankList"].empty()) << board.dump();
}

TEST(ServerHostile, EveryEndpointAppliesTheSameIdentityRule) {
    ServerFixture f;
    auto c = f.Client();
    // Each device breaks one rule: a uuid of 129 characters, a tab inside the openid, an empty
    // umid.
    Device tooLong, control, noUmid;
    tooLong.uuid = std::string(129, 'u');
    control.openid = "o\tx";
    noUmid.umid = "";
    struct Endpoint {
        const char* method;
        std::string path;
        bool httpLevel;  // answers the client does not read as an envelope fail with an HTTP status
    } endpoints[] = {
        {"GET", kLogin, false},
        {"GET", "/mini/archives/getArchivesCategory?gameVersion=1", false},
        {"GET", "/mini/archives/mongoGetArchives?gameVersion=1", true},
        {"POST", "/mini/archives/saveArchives", false},
        {"GET", "/mini/archives/getRankArchive?openId=x&paramId=1", false},
        {"POST", "/mini/events/adRecord", false},
        {"POST", "/mini/events/shareEvents", false},
        {"POST", "/mini/events/saveInviteeData", false},
        {"POST", "/app/events/batchOutputConsumeRecord", false},
    };
    for (const auto& e : endpoints)
        for (const Device* d : {&tooLong, &control, &noUmid}) {
            auto r = std::string(e.method) == "GET" ? c.Get(e.path, d->Headers())
                                                    : c.Post(e.path, d->Headers(), "{}", "application/json");
            ASSERT_TRUE(r) << e.path;
            // Even an answer that fails with an HTTP status must carry a JSON body with a code and
            // a message.
            auto b = json::parse(r->body);
            EXPECT_NE(b["code"], 200) << e.path << " " << d->uuid.size();
            EXPECT_FALSE(b["msg"].get<std::string>().empty());
            if (e.httpLevel) {
                EXPECT_GE(r->status, 400) << e.path;
            }
        }
    // The invitee upload carries the game's own headers: the umid is all it needs.
    auto invitee = c.Post("/mini/events/saveInviteeData",
                          httplib::Headers{{"umid", "0123456789abcdef01234567"}, {"inviter", "o9"}}, "",
                          "application/json");
    ASSERT_TRUE(invitee);
    EXPECT_EQ(json::parse(invitee->body)["code"], 200);
    f.server().Stop();
    auto store = f.db.Open();
    // Exactly one row, from the accepted upload: the three refused identities sent to the same
    // endpoint must have stored nothing.
    EXPECT_EQ(store->Events("mini/events/saveInviteeData", 10).size(), 1u);
    for (const char* family : {"mini/events/adRecord", "mini/events/shareEvents"})
        EXPECT_TRUE(store->Events(family, 10).empty()) << family;
}

// The HTTP parser in use percent-decodes header values before any handler sees them, so
// this holds only once the transport hands the values over as they were sent.
TEST(ServerHostile, HeaderValuesAreTakenAsSent) {
    ServerFixture f;
    auto c = f.Client();
    Device escaped, plain;
    // %41 is the escape for A, so a decoded uuid would equal the plain device's and both would
    // share one archive.
    escaped.uuid = "x%41y";
    plain.uuid = "xAy";
    ASSERT_EQ(SaveJson(c, escaped, {{"who", Entry("who", "escaped")}})["code"], 200);
    auto other = Body(c.Get("/mini/archives/getArchivesCategory?gameVersion=1", plain.Headers()));
    EXPECT_EQ(other["data"]["archivesVersion"], 0);
}

TEST(ServerHostile, ASignedBiBatchIsStoredOnce) {
    ServerFixture f(R"({"biApps": {"app42": "k3y"}})");
    auto c = f.Client();
    // The two batches differ only in $time and $seq, so a new batch from the same user with the
    // same action must still count as new.
    std::string batch = R"({"$uid":"o1","$events":[{"$action":"$install","$time":1,"$seq":1}]})";
    std::string other = R"({"$uid":"o1","$events":[{"$action":"$install","$time":2,"$seq":2}]})";
    auto post = [&](const std::string& b) {
        // The signature is the MD5 of the exact body followed by the key configured for app42, so
        // it must be computed over the same bytes that are posted.
        httplib::Headers h{{"sign", Codec::Md5Hex(b + "k3y")}};
        return c.Post("/v1/track/app42", h, b, "application/json");
    };
    // Replays come both directly after the original and after another batch. Each is answered as a
    // success, so only the stored rows show that it was dropped.
    for (const auto* b : {&batch, &batch, &other, &batch}) {
        auto r = post(*b);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200);
        EXPECT_EQ(json::parse(r->body)["code"], 200);
    }
    f.server().Stop();
    auto stored = f.db.Open()->Events("bi/app42", 10);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].body, batch);
    EXPECT_EQ(stored[1].body, other);
}

TEST(ServerHostile, TheStoreForgetsOnceKeysAfterTheirWindow) {
    TestDatabase db;
    auto store = db.Open();
    vesko::server::EventRecord e;
    e.family = "bi/x";
    e.headersJson = "{}";
    e.body = "b";
    // The result holds a value when the record was stored and is empty when the key is still
    // remembered.
    EXPECT_TRUE(store->AppendEventOnce(e, "k", 3600000).has_value());
    EXPECT_FALSE(store->AppendEventOnce(e, "k", 3600000).has_value());
    // A window that has already passed: the key is forgotten and the record goes in again.
    EXPECT_TRUE(store->AppendEventOnce(e, "k", -3600000).has_value());
    // The first and third calls stored a row, the second did not.
    EXPECT_EQ(store->Events("bi/x", 10).size(), 2u);
}

TEST(ServerHostile, EventsPastTheAddressBudgetAreRefused) {
    ServerFixture f(R"({"eventsPerMinute": 5, "biApps": {"app42": "k3y"}})");
    auto c = f.Client();
    Device d;
    int accepted = 0, refused = 0;
    for (int i = 0; i < 8; ++i) {
        json body = {{"advertId", std::to_string(i)}, {"type", "reward"}};
        auto r = Body(c.Post("/mini/events/adRecord", d.Headers(), body.dump(), "application/json"));
        if (r["code"] == 200)
            ++accepted;
        else if (r["code"] == 429)
            ++refused;
    }
    EXPECT_EQ(accepted, 5);
    EXPECT_EQ(refused, 3);
    std::string batch = R"({"$events":[]})";
    // The batch is signed correctly, so the 429 comes from the budget the adRecord calls used up
    // and not from the signature.
    auto bi = c.Post("/v1/track/app42", httplib::Headers{{"sign", Codec::Md5Hex(batch + "k3y")}}, batch,
                     "application/json");
    ASSERT_TRUE(bi);
    EXPECT_EQ(bi->status, 429);
    // Other endpoints are not charged.
    EXPECT_EQ(Body(c.Get(kLogin, d.Headers()))["code"], 200);
    f.server().Stop();
    // Only the five accepted events are in the store; the refused ones left no row.
    EXPECT_EQ(f.db.Open()->Events("mini/events/adRecord", 100).size(), 5u);
}
