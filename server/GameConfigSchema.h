/*
 * Validates a parsed configuration against tables of known keys and describes the first mismatch
 * in words. CheckFile tests the two top-level objects and runs CheckRecord over each with its
 * table; CheckRecord passes the values it finds to CheckValue, which calls CheckRecord again for
 * nested objects. A path such as gameConfig.ad_interval.rates[1].rate grows along the way, so the
 * message points at the exact spot. nullopt means no mismatch. The shipped text goes through the
 * same check when it is loaded, so it has to agree with the tables.
 */
#pragma once
// What the client reads from the login's "gameConfig" and "adConfig": every key it knows
// and the kind of JSON value it takes there. A configuration that holds another kind at a
// known key fails the client's whole login answer, so the server checks an edited file
// against this table before serving it. Keys not listed here are passed through: the
// client ignores them.

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vesko::server::gameconfig {

// What a studio ships: banners and interstitials on, interstitials paced by a 30-second
// interval, the privacy consent required, real-name verification off.
inline constexpr const char* kShippedText = R"({
  "gameConfig": {
    "serverVersoin": "1.0.9",
    "isOpenVideo": "1",
    "trackNum": "100",
    "isbn": "国新出审[2026]0417号 ISBN 978-7-498-12873-5",
    "spots": "wxv,wxicon,spot",
    "ad_track_log": false,
    "isprotocol": 0,
    "ad_offer": 1,
    "ad_icon": 1,
    "otherspot": 1,
    "isVerified": false,
    "ad_interval": {
      "interval": 30,
      "pause": 4,
      "rate": 5,
      "result": 2,
      "resume": 30,
      "rates": [
        {"rate": 3, "name": "pause", "index": 2},
        {"rate": 2, "name": "finish", "index": 2}
      ]
    },
    "ascribeto": {"ckcount": 0, "isopen": 0, "lvcount": 0, "adcount": 0, "isOpenGravity": 0, "isOpenTenjin": 0},
    "gameCustom": {},
    "videoErrorEvent": {"isopen": 1, "count": 3, "time": 60},
    "gameStartSpot": {"newOpen": 0, "oldOpen": 1, "newTime": 60, "oldTime": 15},
    "opSpotNew": {"addTempSpotNum": 0, "tempADScale": 1.0, "typeDelTime": 0, "isGamePage": 0, "autoShowTime": 0, "tempADTop": 0},
    "isGameData": "1",
    "onFileIntervalTime": 300,
    "spot_Interval": "30",
    "AgeAppropriate": 1,
    "isAgeApp": 1,
    "vesko_reportFlag": 1,
    "refreshBannerTime": 30,
    "startGameADTime": "0",
    "startGameADTime_new": {"spot": 0, "banner": 0, "grid": 0, "more": 0, "reward": 0},
    "isvideo_openAD": 0,
    "user_ad_rule": {"new_user_ad": 0, "old_user_ad": 1, "new_user_ad_type": 3, "new_user_ad_time": 24, "old_user_ad_type": 3}
  },
  "adConfig": {
    "bid": [], "spoid": [], "awardid": [], "nativeid": [], "nativeBannerid": [], "nativeplay": [],
    "nativeall": [], "spsid": [], "template": [], "boxBanner": [], "boxPort": [], "boxDrawer": [],
    "wxVideoId": ""
  }
}
)";

// A new kind needs a branch in both KindName and CheckValue: without one in CheckValue it would
// fall through to the final return and accept any value.
enum class Kind {
    Text,        // a string
    Flag,        // true or false
    Whole,       // a whole number within 32 bits (1.0 counts)
    Number,      // any number within the range of a float
    Record,      // an object of the fields in `fields`
    RecordList,  // an array of such objects
    TextMap,     // an object whose values are strings
    TextList,    // an array of strings
};

// One known key. The tables fill it by position, so an entry with nested `fields` has to spell out
// `nullable` first. Kinds other than Record and RecordList leave `fields` empty.
struct Field {
    std::string name;
    Kind kind;
    bool nullable = false;  // null reads as "no value"
    std::vector<Field> fields = {};
};

// Worded to complete "the client reads ..." in CheckValue's message.
inline const char* KindName(Kind k) {
    switch (k) {
        case Kind::Text:
            return "a string";
        case Kind::Flag:
            return "true or false";
        case Kind::Whole:
            return "a whole number";
        case Kind::Number:
            return "a number";
        case Kind::Record:
            return "an object";
        case Kind::RecordList:
            return "an array of objects";
        case Kind::TextMap:
            return "an object of strings";
        case Kind::TextList:
            return "an array of strings";
    }
    return "?";
}

// Built on the first call, once even if threads arrive together, and kept until the process ends,
// so the returned reference stays valid. Entries without `true` refuse null: "isbn": null passes,
// "isprotocol": null does not.
inline const std::vector<Field>& GameConfigFields() {
    using K = Kind;
    static const std::vector<Field> fields = {
        {"serverVersoin", K::Text, true},
        {"isOpenVideo", K::Text, true},
        {"trackNum", K::Text, true},
        {"isbn", K::Text, true},
        {"spots", K::Text, true},
        {"ad_track_log", K::Flag},
        {"isprotocol", K::Whole},
        {"ad_offer", K::Whole},
        {"ad_icon", K::Whole},
        {"otherspot", K::Whole},
        {"isVerified", K::Flag},
        {"ad_interval",
         K::Record,
         true,
         {{"interval", K::Whole},
          {"pause", K::Whole},
          {"rate", K::Whole},
          {"result", K::Whole},
          {"resume", K::Whole},
          {"rates", K::RecordList, true, {{"rate", K::Whole}, {"name", K::Text}, {"index", K::Whole}}}}},
        {"ascribeto",
         K::Record,
         true,
         {{"ckcount", K::Whole},
          {"isopen", K::Whole},
          {"lvcount", K::Whole},
          {"adcount", K::Whole},
          {"isOpenGravity", K::Whole},
          {"isOpenTenjin", K::Whole}}},
        {"gameCustom", K::TextMap, true},
        {"videoErrorEvent", K::Record, true, {{"isopen", K::Whole}, {"count", K::Whole}, {"time", K::Whole}}},
        {"gameStartSpot",
         K::Record,
         true,
         {{"newOpen", K::Whole}, {"oldOpen", K::Whole}, {"newTime", K::Whole}, {"oldTime", K::Whole}}},
        {"opSpotNew",
         K::Record,
         true,
         {{"addTempSpotNum", K::Whole},
          {"tempADScale", K::Number},
          {"typeDelTime", K::Number},
          {"isGamePage", K::Number},
          {"autoShowTime", K::Whole},
          {"tempADTop", K::Whole}}},
        {"isGameData", K::Text, true},
        {"onFileIntervalTime", K::Whole},
        {"spot_Interval", K::Text, true},
        {"AgeAppropriate", K::Whole},
        {"isAgeApp", K::Whole},
        {"vesko_reportFlag", K::Whole},
        {"refreshBannerTime", K::Whole},
        {"startGameADTime", K::Text, true},
        {"startGameADTime_new",
         K::Record,
         true,
         {{"spot", K::Whole},
          {"banner", K::Whole},
          {"grid", K::Whole},
          {"more", K::Whole},
          {"reward", K::Whole}}},
        {"isvideo_openAD", K::Whole},
        {"user_ad_rule",
         K::Record,
         true,
         {{"new_user_ad", K::Whole},
          {"old_user_ad", K::Whole},
          {"new_user_ad_type", K::Whole},
          {"new_user_ad_time", K::Whole},
          {"old_user_ad_type", K::Whole}}},
    };
    return fields;
}

// Same form as GameConfigFields(). Null passes in place of a list, but not inside one: "bid":
// [null] is refused because TextList wants a string at each index.
inline const std::vector<Field>& AdConfigFields() {
    using K = Kind;
    static const std::vector<Field> fields = {
        {"bid", K::TextList, true},
        {"spoid", K::TextList, true},
        {"awardid", K::TextList, true},
        {"nativeid", K::TextList, true},
        {"nativeBannerid", K::TextList, true},
        {"nativeplay", K::TextList, true},
        {"nativeall", K::TextList, true},
        {"spsid", K::TextList, true},
        {"template", K::TextList, true},
        {"boxBanner", K::TextList, true},
        {"boxPort", K::TextList, true},
        {"boxDrawer", K::TextList, true},
        {"wxVideoId", K::Text, true},
    };
    return fields;
}

// Declared ahead because CheckValue and CheckRecord call each other.
template <class Json>
std::optional<std::string> CheckRecord(const Json& j, const std::vector<Field>& fields,
                                       const std::string& path);

template <class Json>
bool IsWhole32(const Json& v) {
    // Asked first because nlohmann's is_number_integer() is true for unsigned values too. Read as
    // int64, 18446744073709551615 would turn into -1 and pass; compared as uint64 it is refused,
    // as is 2147483648.
    if (v.is_number_unsigned()) return v.template get<std::uint64_t>() <= (std::uint64_t)INT32_MAX;
    if (v.is_number_integer()) {
        auto s = v.template get<std::int64_t>();
        return s >= INT32_MIN && s <= INT32_MAX;
    }
    if (v.is_number_float()) {
        double d = v.template get<double>();
        // 2.0 passes and 2.5 fails on trunc. Both bounds are exact doubles: 2147483647.0 is below
        // the upper one and passes, 2147483648.0 is not and fails, and -2147483648.0 is still
        // allowed.
        return std::trunc(d) == d && d >= -2147483648.0 && d < 2147483648.0;
    }
    return false;
}

// Why `v` is not what the client reads at `path`, or nullopt when it is.
template <class Json>
std::optional<std::string> CheckValue(const Json& v, const Field& f, const std::string& path) {
    // Null is settled before the kinds. For a field that is not nullable it goes on to the switch
    // and fails there, giving for example "gameConfig.ad_icon: the client reads a whole number,
    // not null".
    if (v.is_null() && f.nullable) return std::nullopt;
    auto wrong = [&] {
        return std::optional<std::string>(path + ": the client reads " + KindName(f.kind) + ", not " +
                                          v.dump());
    };
    switch (f.kind) {
        case Kind::Text:
            return v.is_string() ? std::nullopt : wrong();
        case Kind::Flag:
            return v.is_boolean() ? std::nullopt : wrong();
        case Kind::Whole:
            return IsWhole32(v) ? std::nullopt : wrong();
        case Kind::Number:
            // is_number() comes first because get<double>() throws on a string. The value is
            // compared as a double: 1e39 fits a double but exceeds FLT_MAX, about 3.4e38, and is
            // refused.
            return v.is_number() && std::fabs(v.template get<double>()) <= (double)FLT_MAX ? std::nullopt
                                                                                           : wrong();
        case Kind::Record:
            // Needed before CheckRecord: find() on anything but an object returns end(), so a
            // plain 5 would look like an object without known keys and pass.
            if (!v.is_object()) return wrong();
            return CheckRecord(v, f.fields, path);
        case Kind::RecordList:
            if (!v.is_array()) return wrong();
            for (std::size_t i = 0; i < v.size(); ++i) {
                std::string at = path + "[" + std::to_string(i) + "]";
                // Tested per element for the same reason; [{}, 5] is reported at index 1, while an
                // empty array passes.
                if (!v[i].is_object()) return at + ": the client reads an object, not " + v[i].dump();
                if (auto p = CheckRecord(v[i], f.fields, at)) return p;
            }
            return std::nullopt;
        case Kind::TextMap:
            if (!v.is_object()) return wrong();
            // The keys are free here, so there is no table to walk; the first value that is not a
            // string is reported under its own key.
            for (auto it = v.begin(); it != v.end(); ++it)
                if (!it.value().is_string())
                    return path + "." + it.key() + ": the client reads a string, not " + it.value().dump();
            return std::nullopt;
        case Kind::TextList:
            if (!v.is_array()) return wrong();
            for (std::size_t i = 0; i < v.size(); ++i)
                if (!v[i].is_string())
                    return path + "[" + std::to_string(i) + "]: the client reads a string, not " +
                           v[i].dump();
            return std::nullopt;
    }
    return std::nullopt;
}

template <class Json>
std::optional<std::string> CheckRecord(const Json& j, const std::vector<Field>& fields,
                                       const std::string& path) {
    // Walks the table, not the JSON: a known key that is absent is skipped, so nothing inside
    // either object is mandatory, and an unknown key is never looked at.
    for (const auto& f : fields) {
        auto it = j.find(f.name);
        if (it == j.end()) continue;
        if (auto p = CheckValue(*it, f, path + "." + f.name)) return p;
    }
    return std::nullopt;
}

// Checks the whole file {"gameConfig": {...}, "adConfig": {...}}.
template <class Json>
std::optional<std::string> CheckFile(const Json& j) {
    // The order matters: contains() keeps j["gameConfig"] from running on a missing key, which is
    // undefined for a const nlohmann value.
    if (!j.is_object() || !j.contains("gameConfig") || !j["gameConfig"].is_object())
        return std::string("needs a \"gameConfig\" object");
    if (j.contains("adConfig") && !j["adConfig"].is_object())
        return std::string("\"adConfig\" must be an object");
    // A problem in "gameConfig" is returned before "adConfig" is looked at, so an operator sees
    // one message at a time.
    if (auto p = CheckRecord(j["gameConfig"], GameConfigFields(), "gameConfig")) return p;
    if (j.contains("adConfig"))
        if (auto p = CheckRecord(j["adConfig"], AdConfigFields(), "adConfig")) return p;
    return std::nullopt;
}

}  // namespace vesko::server::gameconfig
