// The server's table of what the client reads in the online configuration, held against
// the client's own reader: every configuration the table accepts, the login record reads,
// and every one it refuses, the login record refuses too.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/JsonUtility.h"
#include "engine/core/Reflect.h"
#include "sdk/DataStruct.h"
#include "server/GameConfigSchema.h"

using nlohmann::ordered_json;
namespace gc = vesko::server::gameconfig;

namespace {

// Wraps the file's two sections in the envelope of a login answer and parses that with the
// client's own reader, so a refusal here is one a real login would meet. `file` must hold
// "gameConfig", because a const lookup does not add a missing key; a missing "adConfig" becomes an
// empty object.
bool ClientReads(const ordered_json& file) {
    ordered_json answer = {
        {"code", 200},
        {"msg", "success"},
        {"data",
         {{"archivesVersion", 0},
          {"gameConfig", file["gameConfig"]},
          {"adConfig", file.contains("adConfig") ? file["adConfig"] : ordered_json::object()},
          {"userTag", "t"}}}};
    try {
        auto r = engine::JsonUtility::FromJson<VeskoSDK::DataStruct::LoginRepon>(answer.dump());
        // Parsing without an exception is not enough: an answer that leaves data or gameConfig
        // unset counts as unread too.
        return r.data && r.data->gameConfig;
    } catch (const std::exception&) {
        return false;
    }
}

// The numbers sit at the edges of the types: 2147483647 is the largest 32-bit int and 2147483648
// one too many, 4294967296 would become 0 if cut to 32 bits, and 1e39 is beyond a float. The rest
// cover each JSON kind, empty and filled.
const std::vector<ordered_json>& Candidates() {
    static const std::vector<ordered_json> values = {
        0,
        1,
        -1,
        1.0,
        1.5,
        2147483647,
        2147483648LL,
        -2147483649LL,
        4294967296ULL,
        1e39,
        "0",
        "",
        true,
        false,
        nullptr,
        ordered_json::object(),
        {{"a", "b"}},
        {{"a", 1}},
        ordered_json::array(),
        ordered_json::array({"a"}),
        ordered_json::array({1}),
        ordered_json::array({ordered_json::object()}),
        ordered_json::array({{{"rate", "x"}}}),
    };
    return values;
}

// Calls `visit` with a pointer into `doc` for every known field, nested ones included;
// for a list of records, inside its first element.
void EachField(ordered_json& at, const std::vector<gc::Field>& fields, const std::string& path,
               const std::function<void(const std::string&)>& visit) {
    for (const auto& f : fields) {
        std::string p = path + "/" + f.name;
        // The field is visited before its presence is checked, so one that the document leaves out
        // is still tried; only its nested fields are skipped.
        visit(p);
        if (!at.contains(f.name)) continue;
        if (f.kind == gc::Kind::Record && at[f.name].is_object()) EachField(at[f.name], f.fields, p, visit);
        // Without the check for an empty list, indexing element 0 would add a null to the document
        // being walked. A nested path looks like /gameConfig/ad_interval/rates/0/rate.
        if (f.kind == gc::Kind::RecordList && at[f.name].is_array() && !at[f.name].empty())
            EachField(at[f.name][0], f.fields, p + "/0", visit);
    }
}

}  // namespace

TEST(GameConfigSchema, TheShippedConfigurationPassesBoth) {
    auto shipped = ordered_json::parse(gc::kShippedText);
    EXPECT_FALSE(gc::CheckFile(shipped).has_value());
    EXPECT_TRUE(ClientReads(shipped));
}

TEST(GameConfigSchema, TheServersCheckAndTheClientsReaderAgreeOnEveryKnownField) {
    auto shipped = ordered_json::parse(gc::kShippedText);
    std::vector<std::string> paths;
    auto collect = [&](const std::string& p) { paths.push_back(p); };
    EachField(shipped["gameConfig"], gc::GameConfigFields(), "/gameConfig", collect);
    EachField(shipped["adConfig"], gc::AdConfigFields(), "/adConfig", collect);
    // Guards against a walk that finds next to nothing, with which the loops below would pass
    // without testing much.
    ASSERT_GT(paths.size(), 60u);
    int accepted = 0;
    for (const auto& p : paths)
        for (const auto& v : Candidates()) {
            // Each try starts from a fresh copy, so exactly one value differs from the shipped
            // file and a disagreement points to it.
            ordered_json doc = shipped;
            doc[ordered_json::json_pointer(p)] = v;
            auto problem = gc::CheckFile(doc);
            bool client = ClientReads(doc);
            // Compares the two verdicts, not the verdict itself: a value that both sides refuse is
            // as good as one that both accept.
            EXPECT_EQ(!problem.has_value(), client)
                << p << " = " << v.dump() << (problem ? ": server says " + *problem : ": server accepts");
            if (!problem) ++accepted;
        }
    // If both sides refused every value they would agree throughout, so at least one acceptance is
    // required.
    EXPECT_GT(accepted, 0);
}

// The lists are compared as vectors, so the table must follow the client's declarations in order
// as well as in names. A field added to a client record needs its table entry at the same
// position.
TEST(GameConfigSchema, TheTableNamesEveryFieldTheClientDeclares) {
    using DS = VeskoSDK::DataStruct;
    auto names = [](const engine::TypeInfo& t) {
        std::vector<std::string> out;
        for (const auto& f : *t.fields) out.push_back(f.name);
        return out;
    };
    auto tableNames = [](const std::vector<gc::Field>& fields) {
        std::vector<std::string> out;
        for (const auto& f : fields) out.push_back(f.name);
        return out;
    };
    // Returns a reference into the table it is given, which has to outlive the cases below. An
    // unknown name throws and so fails the test with that name.
    auto sub = [](const std::vector<gc::Field>& fields,
                  const std::string& name) -> const std::vector<gc::Field>& {
        for (const auto& f : fields)
            if (f.name == name) return f.fields;
        throw std::runtime_error("no field " + name);
    };
    const auto& g = gc::GameConfigFields();
    struct Case {
        const engine::TypeInfo& type;
        const std::vector<gc::Field>& fields;
    } cases[] = {
        {engine::TypeOf<DS::GameConfig>(), g},
        {engine::TypeOf<DS::ADConfig>(), gc::AdConfigFields()},
        {engine::TypeOf<DS::SpotOnlineData>(), sub(g, "ad_interval")},
        {engine::TypeOf<DS::SpotOnlineDetail>(), sub(sub(g, "ad_interval"), "rates")},
        {engine::TypeOf<DS::ClassAscribeto>(), sub(g, "ascribeto")},
        {engine::TypeOf<DS::VideoErrorEvent>(), sub(g, "videoErrorEvent")},
        {engine::TypeOf<DS::GameStartSpot>(), sub(g, "gameStartSpot")},
        {engine::TypeOf<DS::OpSpotNew>(), sub(g, "opSpotNew")},
        {engine::TypeOf<DS::startGameADTime>(), sub(g, "startGameADTime_new")},
        {engine::TypeOf<DS::UserAdRule>(), sub(g, "user_ad_rule")},
    };
    for (const auto& k : cases) EXPECT_EQ(names(k.type), tableNames(k.fields)) << k.type.name;
}
