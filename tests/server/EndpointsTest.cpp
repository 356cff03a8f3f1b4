// Every endpoint beside login: archives, boards, location, events, real name,
// subscriptions, the BI endpoint, the data server's files, and refusals.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ServerTestSupport.h"
#include "server/Codec.h"
#include "server/IdentityNumber.h"

using namespace servertest;
using nlohmann::json;
using vesko::server::Codec;

namespace {

// Returns the entry as text, because an archive maps each key to a serialized entry and not to a
// nested object.
std::string Entry(int t, const std::string& k, const json& v) {
    return json{{"t", t}, {"k", k}, {"v", v}}.dump();
}

// This channel carries everything in the JSON body, with the version as text and the archive as
// Base64 of its JSON.
std::string Channel1Body(int version, const json& content) {
    return json{{"archivesVersion", std::to_string(version)},
                {"gameVersion", "1"},
                {"archivesContent", Codec::Base64Encode(content.dump())}}
        .dump();
}

// The compressed channel sends the versions as headers, since its body is nothing but the gzipped
// archive.
json SaveGzip(httplib::Client& c, const Device& d, int version, const json& content) {
    auto h = d.Headers();
    // Headers is a multimap, so an old Content-Type would stay beside the one passed to Post. It
    // is removed first.
    h.erase("Content-Type");
    h.emplace("archivesVersion", std::to_string(version));
    h.emplace("gameVersion", "1");
    return Body(c.Post("/mini/archives/mongoSaveArchives", h, Codec::Gzip(content.dump()),
                       "application/octet-stream"));
}

// The answer is raw gzip and not the usual envelope. The function returns a value, so it cannot
// use fatal assertions and throws instead. Inflating is limited to 1 MiB.
json LoadGzip(httplib::Client& c, const Device& d) {
    auto r = c.Get("/mini/archives/mongoGetArchives?gameVersion=1", d.Headers());
    if (!r || r->status != 200) throw std::runtime_error("download failed");
    auto text = Codec::Gunzip(r->body, 1 << 20);
    if (!text) throw std::runtime_error("not gzip");
    return json::parse(*text);
}

// The scores are packed as Base64 inside the body, while extra fields such as province or userName
// stay readable beside them.
std::string RankBody(const json& scores, const json& extra = json::object()) {
    json b = extra;
    b["rankContents"] = Codec::Base64Encode(scores.dump());
    return b.dump();
}

// A valid 18-character number for someone born on `ymd`.
std::string IdNumber(const std::string& ymd, const std::string& seq = "123") {
    // Six region digits, eight for the date and three for the sequence make 17. The check
    // character computed from them is the 18th, so even an impossible date gets a matching one.
    std::string first17 = "110105" + ymd + seq;
    return first17 + vesko::server::IdentityNumber::CheckCharacter(first17);
}

const char* kLogin = "/mini/login/login?dataVersion=0&gameVersion=1&newArchiveVersion=1";

}  // namespace

TEST(ServerArchives, BothChannelsMergePerKeyAndRaiseTheVersion) {
    ServerFixture f;
    auto c = f.Client();
    Device d;
    auto s1 = Body(c.Post("/mini/archives/saveArchives", d.Headers(),
                          Channel1Body(1, {{"vk_login_times", Entry(1, "vk_login_times", 1)},
                                           {"vk_name", Entry(0, "vk_name", "amy")}}),
                          "application/json"));
    ASSERT_EQ(s1["code"], 200) << s1.dump();
    // A save ends one above the higher of the sent and the stored version. The three saves here
    // send 1, 1 and 7: 1 gives 2, then 1 against the stored 2 gives 3, and 7 against 3 gives 8.
    EXPECT_EQ(s1["data"]["archivesVersion"], 2);
    // A save that sends an older version still ends above the highest version seen.
    auto s2 = SaveGzip(c, d, 1,
                       {{"vk_login_times", Entry(1, "vk_login_times", 2)}, {"vk_f", Entry(2, "vk_f", 0.5)}});
    ASSERT_EQ(s2["code"], 200) << s2.dump();
    EXPECT_EQ(s2["data"]["archivesVersion"], 3);
    auto s3 = SaveGzip(c, d, 7, {{"vk_f", Entry(2, "vk_f", 1.5)}});
    EXPECT_EQ(s3["data"]["archivesVersion"], 8);

    EXPECT_EQ(Body(c.Get(kLogin, d.Headers()))["data"]["archivesVersion"], 8);

    // One key comes from each save: the name from the first, which nothing has sent since, the
    // login count from the second and vk_f from the third. A save that replaced the whole archive
    // would lose the name.
    json merged = {{"vk_login_times", Entry(1, "vk_login_times", 2)},
                   {"vk_name", Entry(0, "vk_name", "amy")},
                   {"vk_f", Entry(2, "vk_f", 1.5)}};
    // The two downloads pack the same archive differently: Base64 in an envelope here, gzip with
    // plain JSON text below. They must agree although the saves came through both channels.
    auto g1 = Body(c.Get("/mini/archives/getArchivesCategory?gameVersion=1", d.Headers()));
    ASSERT_EQ(g1["code"], 200);
    EXPECT_EQ(g1["data"]["archivesVersion"], 8);
    EXPECT_EQ(json::parse(*Codec::Base64Decode(g1["data"]["archivesContent"].get<std::string>())), merged);
    auto g2 = LoadGzip(c, d);
    EXPECT_EQ(g2["archivesVersion"], 8);
    EXPECT_EQ(json::parse(g2["archivesContent"].get<std::string>()), merged);

    // Another device has an archive of its own.
    Device other;
    other.uuid = "Other0000000000000000000000000000";
    EXPECT_EQ(json::parse(LoadGzip(c, other)["archivesContent"].get<std::string>()), json::object());
}

// A save with no entries still raises the version, and the version it answers is the stored one.
TEST(ServerArchives, ASaveWithoutEntriesStoresTheVersionItAnswers) {
    ServerFixture f;
    auto c = f.Client();
    Device d;
    auto save = [&](int version, const json& content) {
        return Body(c.Post("/mini/archives/saveArchives", d.Headers(), Channel1Body(version, content),
                           "application/json"));
    };
    ASSERT_EQ(save(1, {{"vk_coins", Entry(1, "vk_coins", 5)}})["data"]["archivesVersion"], 2);
    auto empty = save(1, json::object());
    ASSERT_EQ(empty["code"], 200) << empty.dump();
    EXPECT_EQ(empty["data"]["archivesVersion"], 3);
    EXPECT_EQ(SaveGzip(c, d, 0, json::object())["data"]["archivesVersion"], 4);
    auto g = Body(c.Get("/mini/archives/getArchivesCategory?gameVersion=1", d.Headers()));
    EXPECT_EQ(g["data"]["archivesVersion"], 4);
    EXPECT_EQ(save(0, {{"vk_coins", Entry(1, "vk_coins", 6)}})["data"]["archivesVersion"], 5);
    ASSERT_EQ(f.server().Stop(), 0);
    auto store = f.db.Open();
    auto a =
        store->LoadArchive(store->LoginPlayer({d.umid, d.channel, d.platform, d.uuid, d.openid}, "x").id);
    EXPECT_EQ(a.version, 5);
    EXPECT_EQ(a.entries, (std::map<std::string, std::string>{{"vk_coins", Entry(1, "vk_coins", 6)}}));
}

TEST(ServerArchives, MalformedUploadsAreRefusedAndChangeNothing) {
    ServerFixture f;
    auto c = f.Client();
    Device d;
    // A good save comes first, so there is something a refused upload could damage. It leaves the
    // archive at version 2, which is checked again at the end.
    ASSERT_EQ(SaveGzip(c, d, 1, {{"k", Entry(0, "k", "kept")}})["code"], 200);
    auto h = d.Headers();
    // Each body breaks one layer: the outer JSON, the version, the Base64, the JSON inside it, and
    // last the entry, which is plain text instead of a serialized entry.
    struct Case {
        const char* name;
        std::string body;
    } json1[] = {
        {"not JSON", "{oops"},
        {"no version", json{{"archivesContent", Codec::Base64Encode("{}")}}.dump()},
        {"bad version",
         json{{"archivesVersion", "x"}, {"archivesContent", Codec::Base64Encode("{}")}}.dump()},
        {"not Base64", json{{"archivesVersion", "1"}, {"archivesContent", "%%%"}}.dump()},
        {"content not JSON",
         json{{"archivesVersion", "1"}, {"archivesContent", Codec::Base64Encode("[1")}}.dump()},
        {"entry not an entry", Channel1Body(1, {{"k", "plain"}})},
    };
    for (const auto& k : json1) {
        auto b = Body(c.Post("/mini/archives/saveArchives", h, k.body, "application/json"));
        // These refusals are read from the code in the envelope, and each has to carry a message.
        // The oversized upload and the anonymous download below are judged by their HTTP status.
        EXPECT_EQ(b["code"], 400) << k.name;
        EXPECT_FALSE(b["msg"].get<std::string>().empty()) << k.name;
    }
    auto gz = d.Headers();
    gz.emplace("archivesVersion", "1");
    auto notGzip =
        Body(c.Post("/mini/archives/mongoSaveArchives", gz, "plain bytes", "application/octet-stream"));
    EXPECT_EQ(notGzip["code"], 400);
    // A small upload that inflates past the limit.
    auto bomb = c.Post("/mini/archives/mongoSaveArchives", gz, Codec::Gzip(std::string(9 << 20, 'a')),
                       "application/octet-stream");
    // Nine MiB of one repeated letter compress to very little, so the limit that answers here
    // applies to the inflated size and not to the bytes received.
    ASSERT_TRUE(bomb);
    EXPECT_EQ(bomb->status, 413);
    // Without identity the compressed download fails at the HTTP level: its body is not read as an envelope.
    auto anon = c.Get("/mini/archives/mongoGetArchives?gameVersion=1");
    ASSERT_TRUE(anon);
    EXPECT_EQ(anon->status, 401);

    auto g = LoadGzip(c, d);
    // Still 2: a refused upload must not raise the version, even when its body carried a valid
    // one.
    EXPECT_EQ(g["archivesVersion"], 2);
    EXPECT_EQ(json::parse(g["archivesContent"].get<std::string>()), (json{{"k", Entry(0, "k", "kept")}}));
}

TEST(ServerArchives, ValuesOfAnotherKindThanTheirTypeAreRefusedOnBothChannels) {
    ServerFixture f;
    auto c = f.Client();
    struct Case {
        int t;
        json v;
        bool accepted;
    } cases[] = {
        {0, "text", true},
        {0, 7, false},
        {0, json(nullptr), false},
        {1, 7, true},
        {1, -2147483648ll, true},
        {1, "7", false},
        {1, 7.5, false},
        {1, 2147483648ll, false},
        {1, true, false},
        {2, 0.25, true},
        {2, 3, true},
        {2, "0.25", false},
        {2, 1e39, false},
        {2, json::array(), false},
        {5, "any", true},
    };
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE("t " + std::to_string(k.t) + " v " + k.v.dump());
        json content = {{"other", Entry(0, "other", "x")}, {"vk_v", Entry(k.t, "vk_v", k.v)}};
        for (int channel : {1, 2}) {
            Device d;
            d.uuid = "Kind" + std::to_string(n++);
            json b = channel == 1 ? Body(c.Post("/mini/archives/saveArchives", d.Headers(),
                                                Channel1Body(1, content), "application/json"))
                                  : SaveGzip(c, d, 1, content);
            EXPECT_EQ(b["code"], k.accepted ? 200 : 422) << "channel " << channel << ": " << b.dump();
            if (!k.accepted) {
                EXPECT_NE(b["msg"].get<std::string>().find("\"vk_v\" has t " + std::to_string(k.t)),
                          std::string::npos)
                    << b.dump();
            }
            // A refused upload stores none of its entries, the good ones included.
            EXPECT_EQ(json::parse(LoadGzip(c, d)["archivesContent"].get<std::string>()),
                      k.accepted ? content : json::object());
        }
    }
}

TEST(ServerBoards, PlayerBoardKeepsTheBestValueAndProvinceBoardSums) {
    // Both boards read the same score, one ranking players and the other adding up provinces. The
    // offsets for 浙江 are there to show the difference between the real and the sorting figures.
    ServerFixture f(R"({"boards": [{"paramId": 7, "key": "score", "kind": "player"},
                                  {"paramId": 8, "key": "score", "kind": "province"}],
                       "provinceOffsets": {"浙江": {"virtualCount": 10, "virtualSum": 500}}})");
    auto c = f.Client();
    Device a, b, e;
    a.uuid = "A", a.openid = "oA";
    b.uuid = "B", b.openid = "oB";
    e.uuid = "E", e.openid = "oE";
    auto save = [&](const Device& d, const std::string& body) {
        return Body(c.Post("/mini/archives/saveRankArchive", d.Headers(), body, "application/json"));
    };
    ASSERT_EQ(save(a, RankBody({{"score", 50}}, {{"userName", "Amy"}, {"avatar", "http://x/a.png"}}))["code"],
              200);
    ASSERT_EQ(save(a, RankBody({{"score", 30}}))["code"], 200);  // lower: not kept, name kept
    // The score is sent as text here and as a number by the others, and both forms must be
    // accepted.
    ASSERT_EQ(save(b, RankBody({{"score", "60"}}, {{"province", "浙江"}, {"city", "杭州"}}))["code"], 200);
    ASSERT_EQ(save(e, RankBody({{"score", 10}}))["code"], 200);

    auto board = Body(c.Get("/mini/archives/getRankArchive?openId=oA&paramId=7", a.Headers()));
    ASSERT_EQ(board["code"], 200) << board.dump();
    const auto& list = board["data"]["rankList"];
    // The three players rank by their best values: 60, 50 and 10. Ordered by the latest save, the
    // player with 50 would have only 30.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]["openId"], "oB");
    EXPECT_EQ(list[0]["value"], "60");
    EXPECT_EQ(list[0]["rank"], 1);
    EXPECT_EQ(list[1]["openId"], "oA");
    EXPECT_EQ(list[1]["value"], "50");
    EXPECT_EQ(list[1]["userName"], "Amy");
    EXPECT_EQ(list[1]["avatar"], "http://x/a.png");
    // userInfo repeats the row of the player named by openId, so the caller's rank is at hand
    // without a search through the list.
    EXPECT_EQ(board["data"]["userInfo"]["openId"], "oA");
    EXPECT_EQ(board["data"]["userInfo"]["rank"], 2);

    // Scores without a province take the province of the request's address (loopback: the default).
    auto prov = Body(c.Get("/mini/archives/getRankArchive?openId=oA&paramId=8", a.Headers()));
    ASSERT_EQ(prov["code"], 200) << prov.dump();
    // The best 50 of one player plus the 10 of the other make 60 from two players. The lower score
    // of 30 sent later is not added.
    EXPECT_EQ(prov["data"]["广东"]["sum"], 60);
    EXPECT_EQ(prov["data"]["广东"]["count"], 2);
    EXPECT_EQ(prov["data"]["浙江"]["sum"], 60);
    // The sorting figures add the configured offsets, 60 + 500 = 560 and 1 + 10 = 11, while the
    // plain sum stays at 60.
    EXPECT_EQ(prov["data"]["浙江"]["sortSum"], 560);
    EXPECT_EQ(prov["data"]["浙江"]["sortCount"], 11);

    for (const std::string& bad : {std::string("/mini/archives/getRankArchive?openId=oA&paramId=99"),
                                   std::string("/mini/archives/getRankArchive?openId=oA&paramId=x")}) {
        auto r = Body(c.Get(bad, a.Headers()));
        EXPECT_NE(r["code"], 200) << bad;
    }
    // These bodies fail in turn as outer JSON, as Base64, as a number, and for having no score at
    // all.
    for (const std::string& bad : {std::string("{"), json{{"rankContents", "%%"}}.dump(),
                                   RankBody({{"score", "lots"}}), RankBody(json::object())}) {
        auto r = save(a, bad);
        EXPECT_EQ(r["code"], 400) << bad;
    }
}

TEST(ServerBoards, LocationByAddressFromTheTable) {
    ServerFixture f(
        R"({"locations": [{"network": "127.0.0.0/8", "country": "CN", "province": "Guangdong", "city": "Shenzhen"},
                                     {"network": "127.0.0.1/32", "country": "CN", "province": "Beijing", "city": "Beijing"}]})");
    auto c = f.Client();
    auto r = Body(c.Get("/mini/archives/getProvinceByIp", Device{}.Headers()));
    ASSERT_EQ(r["code"], 200);
    // The data field is one string in brackets, not a JSON array, so it is compared as text.
    EXPECT_EQ(r["data"], "[CN,Beijing,Beijing]");  // the most specific network wins
}

TEST(ServerEvents, EveryFamilyIsStoredWithHeadersAndBody) {
    ServerFixture f;
    auto c = f.Client();
    Device d;
    // The bodies differ in shape: mostly an object, an array of objects for the batch, and nothing
    // at all for the two share and invite events. They are kept to compare with what the server
    // stored.
    struct Case {
        std::string path, body;
    } cases[] = {
        {"mini/events/levelRecord",
         R"({"gameVersion":"1","level":"3","model":"normal","time":"0","type":"0"})"},
        {"app/events/consumeOutputEvents", R"({"gameVersion":"1","action":"get","content":"[]"})"},
        {"app/events/customEventsPro", R"({"eventCode":"c1","eventName":"n1","gameVersion":"1"})"},
        {"mini/events/shareEvents", ""},
        {"mini/events/saveInviteeData", ""},
        {"mini/events/adRecord",
         R"({"action":"show","clickLocation":"","location":"","advertId":"a","type":"reward"})"},
        {"app/events/batchOutputConsumeRecord", R"([{"eventName":"e","DataTime":"2026-01-01 00:00:00"}])"},
    };
    for (const auto& k : cases) {
        auto h = d.Headers();
        // Removed before the new value goes in, because emplace on a multimap would leave two
        // device headers.
        h.erase("device");
        h.emplace("device", R"({"progress":45})");
        auto r = Body(c.Post("/" + k.path, h, k.body, "application/json"));
        EXPECT_EQ(r["code"], 200) << k.path;
    }
    // Each body has a shape its path does not take: an array for a single record, an object for
    // the batch, a batch whose element is no object, and text that is not JSON.
    for (const auto& [path, body] : {std::pair{"mini/events/levelRecord", "[1]"},
                                     std::pair{"app/events/batchOutputConsumeRecord", "{\"a\":1}"},
                                     std::pair{"app/events/batchOutputConsumeRecord", "[1]"},
                                     std::pair{"mini/events/adRecord", "not json"}}) {
        auto r = Body(c.Post(std::string("/") + path, d.Headers(), body, "application/json"));
        EXPECT_EQ(r["code"], 400) << path << " " << body;
    }
    f.server().Stop();
    auto store = f.db.Open();
    for (const auto& k : cases) {
        auto events = store->Events(k.path, 10);
        // One row per path also shows that the refused bodies, which went to some of the same
        // paths, were not stored.
        ASSERT_EQ(events.size(), 1u) << k.path;
        // Compared as text, so the server has to keep the body as it was sent and not a
        // re-serialized form.
        EXPECT_EQ(events[0].body, k.body);
        auto headers = json::parse(events[0].headersJson);
        EXPECT_EQ(headers["uuid"], d.uuid);
        EXPECT_EQ(headers["device"], R"({"progress":45})");
    }
}

TEST(ServerRealName, ValidNumbersPassAndTheNumberIsStoredOnlyAsAKeyedHash) {
    ServerFixture f(R"({"idHashKey": "test-key-9f2c"})");
    auto c = f.Client();
    Device d;
    // An adult and a child in the 18-character form, and an older 15-character number without a
    // check character, whose date has a two-digit year: 800101.
    std::string adult = IdNumber("19900307"), legacy = "110105800101123", child = IdNumber("20200101");
    auto check = [&](const std::string& number, const std::string& name) {
        json body = {{"idNum", number}, {"realName", name}, {"uuid", d.uuid}};
        return Body(
            c.Post("/app/antiAddiction/authenticationCheck", d.Headers(), body.dump(), "application/json"));
    };
    auto ok = check(adult, "张三");
    ASSERT_EQ(ok["code"], 200) << ok.dump();
    EXPECT_EQ(ok["data"]["isAdult"], 1);
    EXPECT_FALSE(ok["data"]["pi"].get<std::string>().empty());
    EXPECT_EQ(check(legacy, "李四")["code"], 200);
    auto minor = check(child, "王小明");
    EXPECT_EQ(minor["code"], 200);
    EXPECT_EQ(minor["data"]["isAdult"], 0);
    std::string lowerX = IdNumber("19900307", "004");
    if (lowerX.back() == 'X') lowerX.back() = 'x';
    EXPECT_EQ(check(lowerX, "赵六")["code"], 200);

    std::string wrongCheck = adult;
    // Swaps the last character for a digit that is certain to differ, so the check character is
    // the one thing wrong with the number.
    wrongCheck.back() = wrongCheck.back() == '0' ? '1' : '0';
    // Most rows break a single rule. The number with letters has the full 18 characters, and the
    // impossible and future dates carry a correct check character, so length and check character
    // alone would not refuse them. The older number has month 13.
    struct Case {
        const char* name;
        std::string number, realName;
    } refused[] = {
        {"check digit", wrongCheck, "张三"},
        {"17 characters", adult.substr(0, 17), "张三"},
        {"letters", "11010519900307A23X", "张三"},
        {"no such date", IdNumber("19900230"), "张三"},
        {"future birth", IdNumber("29990101"), "张三"},
        {"legacy bad date", "110105801301123", "张三"},
        {"empty name", adult, ""},
        {"digits in name", adult, "张3"},
    };
    for (const auto& k : refused) {
        auto r = check(k.number, k.realName);
        EXPECT_NE(r["code"], 200) << k.name;
        EXPECT_FALSE(r["msg"].get<std::string>().empty()) << k.name;
        // A refusal must not carry a result that a client could take for a passed check.
        EXPECT_FALSE(r.contains("data")) << k.name;
    }
    // The body names another device than the headers: refused.
    json foreign = {{"idNum", adult}, {"realName", "张三"}, {"uuid", "someone-else"}};
    EXPECT_NE(Body(c.Post("/app/antiAddiction/authenticationCheck", d.Headers(), foreign.dump(),
                          "application/json"))["code"],
              200);

    f.server().Stop();
    auto store = f.db.Open();
    // Finds the player by the same identity the request headers carried, since the stored checks
    // are looked up by player id.
    auto player = store->LoginPlayer({d.umid, d.channel, d.platform, d.uuid, d.openid}, "x");
    auto stored = store->Verifications(player.id);
    // The four accepted numbers in the order they were sent, so index 2 is the child. None of the
    // refused ones left a row.
    ASSERT_EQ(stored.size(), 4u);
    // The hash is keyed with idHashKey from the configuration and covers the number behind the
    // prefix "idnum:". Changing either would make new hashes differ from stored ones.
    EXPECT_EQ(stored[0].idHash, Codec::HmacSha256Hex("test-key-9f2c", "idnum:" + adult));
    EXPECT_TRUE(stored[0].adult);
    EXPECT_FALSE(stored[2].adult);
    // Neither the database files nor the log hold a number in the clear.
    std::string everything = f.server().Output();
    // The files can be searched only when the database is SQLite. The prefix has seven characters,
    // so substr(7) gives the path. The -wal file is included because recent commits can still sit
    // there.
    if (f.db.url().rfind("sqlite:", 0) == 0) {
        for (const char* suffix : {"", "-wal"}) {
            std::ifstream in(f.db.url().substr(7) + suffix, std::ios::binary);
            std::stringstream s;
            s << in.rdbuf();
            everything += s.str();
        }
    }
    // The first 17 characters are searched for as well, so a number stored without its check
    // character would also be found.
    for (const auto& n : {adult, legacy, child, adult.substr(0, 17)})
        EXPECT_EQ(everything.find(n), std::string::npos) << n;
}

TEST(ServerSubscriptions, StoredAndCancelled) {
    ServerFixture f;
    auto c = f.Client();
    Device d;
    // The message data is JSON text within a string, and expire is sent as text but stored as the
    // number 3600.
    json push = {{"template_id", "tmpl-1"},
                 {"data", json{{"thing1", {{"value", "hi"}}}}.dump()},
                 {"expire", "3600"},
                 {"messageType", "1"}};
    auto p = Body(c.Post("/mini/subscribe/subscribeMessage", d.Headers(), push.dump(), "application/json"));
    ASSERT_EQ(p["code"], 200) << p.dump();
    json cancel = {{"template_id", "tmpl-1"}, {"messageType", "1"}};
    auto k = Body(c.Post("/mini/subscribe/cancelSubscribe", d.Headers(), cancel.dump(), "application/json"));
    EXPECT_EQ(k["code"], 200);
    EXPECT_EQ(k["data"]["cancelled"], 1);
    // Nothing left to cancel.
    EXPECT_NE(Body(c.Post("/mini/subscribe/cancelSubscribe", d.Headers(), cancel.dump(),
                          "application/json"))["code"],
              200);
    // The three requests lack the template id, carry data that does not parse, and give an expiry
    // that is no number.
    for (const auto& bad : {json{{"data", "{}"}, {"expire", "1"}}, json{{"template_id", "t"}, {"data", "[x"}},
                            json{{"template_id", "t"}, {"data", "{}"}, {"expire", "soon"}}}) {
        auto r =
            Body(c.Post("/mini/subscribe/subscribeMessage", d.Headers(), bad.dump(), "application/json"));
        EXPECT_EQ(r["code"], 400) << bad.dump();
    }
    f.server().Stop();
    auto store = f.db.Open();
    auto player = store->LoginPlayer({d.umid, d.channel, d.platform, d.uuid, d.openid}, "x");
    auto subs = store->Subscriptions(player.id);
    // The refused requests left no row. The cancelled one is kept and marked with a time instead
    // of being deleted.
    ASSERT_EQ(subs.size(), 1u);
    EXPECT_EQ(subs[0].templateId, "tmpl-1");
    EXPECT_EQ(subs[0].expire, 3600);
    EXPECT_TRUE(subs[0].cancelledMs.has_value());
}

TEST(ServerTracking, TheSignIsCheckedAgainstTheAppKey) {
    ServerFixture f(R"({"biApps": {"app42": "k3y", "": ""}})");
    auto c = f.Client();
    // The sign covers the exact bytes, so this text is used unchanged for signing, sending and the
    // final comparison. Parsing and dumping it again could reorder it and break the sign.
    std::string body =
        R"({"$uid":"o1","$client":"pc","$timezone":"+08","$events":[{"$action":"$install","$time":1,"$seq":1}]})";
    auto post = [&](const std::string& url, const std::string& sign, const std::string& b) {
        httplib::Headers h{{"sign", sign}};
        return c.Post(url, h, b, "application/json");
    };
    // The sign is the MD5 of the body directly followed by the app key, in hex.
    auto good = post("/v1/track/app42", Codec::Md5Hex(body + "k3y"), body);
    ASSERT_TRUE(good);
    EXPECT_EQ(good->status, 200);
    EXPECT_EQ(json::parse(good->body)["code"], 200);
    // An empty app id with an empty key: the MD5 of the body alone.
    EXPECT_EQ(post("/v1/track/", Codec::Md5Hex(body), body)->status, 200);

    // Signed without the key, so it is refused with 401, as is the empty sign. An unknown app
    // gives 404 instead, because there is no key to check against.
    EXPECT_EQ(post("/v1/track/app42", Codec::Md5Hex(body), body)->status, 401);
    EXPECT_EQ(post("/v1/track/app42", "", body)->status, 401);
    EXPECT_EQ(post("/v1/track/nobody", Codec::Md5Hex(body + "k3y"), body)->status, 404);
    // The sign is right here, so the 400 comes from the body, which is an array and not the
    // expected object.
    EXPECT_EQ(post("/v1/track/app42", Codec::Md5Hex(std::string("[]") + "k3y"), "[]")->status, 400);

    f.server().Stop();
    // Events are stored under "bi/" and the app id. Of the requests to this app only the good one
    // is there.
    auto stored = f.db.Open()->Events("bi/app42", 10);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].body, body);
}

TEST(ServerFiles, PrivacyPolicyAndTermsPagesBelowCdn) {
    ServerFixture f;
    auto c = f.Client();
    auto text = c.Get("/cdn/comm/company/vesko/app/src/main/assets/privacypolicy.txt");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->status, 200);
    EXPECT_NE(text->body.find("隐私"), std::string::npos);
    for (int n = 1; n <= 3; ++n) {
        auto page =
            c.Get("/cdn/comm/company/vesko/app/src/main/assets/agreement_" + std::to_string(n) + ".jpg");
        ASSERT_TRUE(page);
        EXPECT_EQ(page->status, 200) << n;
        // Fatal, so that the two byte checks below do not index into an empty or tiny body.
        ASSERT_GT(page->body.size(), 1000u);
        // The cast matters where char is signed: the byte 0xFF would be -1 and never equal 255.
        EXPECT_EQ((unsigned char)page->body[0], 0xFF);  // JPEG start of image
        EXPECT_EQ((unsigned char)page->body[1], 0xD8);
    }
    auto missing = c.Get("/cdn/comm/company/vesko/none.txt");
    EXPECT_EQ(missing->status, 404);
    auto escape = c.Get("/cdn/../../etc/passwd");
    EXPECT_NE(escape->status, 200);
}

TEST(ServerLimits, OversizedBodiesGet413AndUnknownPaths404) {
    // Lowers the limit to 65536 bytes, so that 70000 spaces are enough to exceed it. Spaces are
    // not JSON either, so 413 instead of 400 shows that the size is judged first.
    ServerFixture f(R"({"maxBodyBytes": 65536})");
    auto c = f.Client();
    Device d;
    auto big =
        c.Post("/mini/events/customEventsPro", d.Headers(), std::string(70000, ' '), "application/json");
    ASSERT_TRUE(big);
    EXPECT_EQ(big->status, 413);
    // The envelope repeats the HTTP status as its code, so clients that look only at the body see
    // the same refusal. The unknown path below follows the same rule.
    EXPECT_EQ(json::parse(big->body)["code"], 413);
    auto none = c.Get("/mini/nothing/here", d.Headers());
    ASSERT_TRUE(none);
    EXPECT_EQ(none->status, 404);
    EXPECT_EQ(json::parse(none->body)["code"], 404);
    // The server goes on answering.
    EXPECT_EQ(Body(c.Get(kLogin, d.Headers()))["code"], 200);
}

TEST(ServerBoards, ReadsBetweenSavesFollowEveryChangeAndMatchTheStoreAfterARestart) {
    ServerFixture f(R"({"boardSize": 2, "boards": [{"paramId": 1, "key": "score", "kind": "player"},
                                                  {"paramId": 2, "key": "score", "kind": "province"}]})");
    auto c = f.Client();
    std::vector<Device> players(4);
    for (int i = 0; i < 4; ++i)
        players[i].uuid = "P" + std::to_string(i), players[i].openid = "o" + std::to_string(i);
    auto board = [](httplib::Client& client, const Device& d, int paramId) {
        auto b = Body(client.Get("/mini/archives/getRankArchive?openId=x&paramId=" + std::to_string(paramId),
                                 d.Headers()));
        EXPECT_EQ(b["code"], 200) << b.dump();
        return b["data"];
    };
    EXPECT_TRUE(board(c, players[0], 1)["rankList"].empty());
    struct Save {
        int player;
        double value;
        const char* province;
    } saves[] = {{0, 10, "浙江"}, {1, 20, "广东"}, {2, 20, "浙江"}, {3, 5, ""}, {0, 30, ""}, {1, 15, "江苏"}};
    json last;
    for (const auto& s : saves) {
        json body = {{"rankContents", Codec::Base64Encode(json{{"score", s.value}}.dump())}};
        if (*s.province) body["province"] = s.province;
        ASSERT_EQ(Body(c.Post("/mini/archives/saveRankArchive", players[s.player].Headers(), body.dump(),
                              "application/json"))["code"],
                  200);
        last = board(c, players[3], 1);
    }
    // 0 reached 30 last, 1 and 2 tie on 20 and 1 got there first; 3 is below the list.
    ASSERT_EQ(last["rankList"].size(), 2u);
    EXPECT_EQ(last["rankList"][0]["openId"], "o0");
    EXPECT_EQ(last["rankList"][0]["value"], "30");
    EXPECT_EQ(last["rankList"][1]["openId"], "o1");
    EXPECT_EQ(last["rankList"][1]["province"], "江苏");
    EXPECT_EQ(last["userInfo"]["rank"], 4);
    EXPECT_EQ(board(c, players[2], 1)["userInfo"]["rank"], 3);
    auto provinces = board(c, players[0], 2);
    std::vector<json> selves;
    for (const auto& d : players) selves.push_back(board(c, d, 1)["userInfo"]);

    // A fresh server reads the same boards from the store.
    f.server().Stop();
    vesko::test::ServerProcess again({f.db.url(), f.dir / "data", f.dir / "settings.json", {}});
    httplib::Client c2("127.0.0.1", again.port());
    EXPECT_EQ(board(c2, players[3], 1), last);
    EXPECT_EQ(board(c2, players[0], 2), provinces);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(board(c2, players[i], 1)["userInfo"], selves[i]) << i;
}
