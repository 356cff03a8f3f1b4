/*
 * Uploads player scores, fetches leaderboards and looks up the player's province and city, all
 * through HttpManager with the headers of the current platform SDK. Uploads build a form body and
 * end in PostScores; player boards are cached by paramId and can take in the player's newest score
 * locally, while province boards are fetched and totalled on each call. No request starts while
 * the platform SDK is absent: the fail callback gets a fixed message instead. Results arrive
 * through callbacks, which may be empty and are tested before use; a cached board or a stored
 * province is delivered before the call returns.
 */
#include "sdk/services/rank/RankManager.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <limits>
#include <stdexcept>
#include <utility>

#include "engine/core/JsonUtility.h"
#include "engine/core/Reflect.h"
#include "engine/core/Runtime.h"
#include "framework/utility/UtilityDebug.h"
#include "framework/utility/UtilityEcryption.h"
#include "sdk/SDKConfig.h"
#include "sdk/VK.h"
#include "sdk/VKSDKBase.h"
#include "sdk/services/storage/StoragerManager.h"

namespace VeskoSDK {
namespace {

using VeskoFramework::HttpHeader;
using VeskoFramework::HttpManager;

constexpr const char* kSavePath = "mini/archives/saveRankArchive";
constexpr const char* kBoardPath = "mini/archives/getRankArchive";
constexpr const char* kLocationPath = "mini/archives/getProvinceByIp";
// The text fail receives wherever VK::SDK() returns null.
constexpr const char* kNoPlatform = "RankManager: the SDK platform has not started";

// The province board's answer with its data as it came.
struct ProvinceAnswer {
    VESKO_RECORD(ProvinceAnswer)
    std::string msg;
    int32_t code = 0;
    // Kept as raw JSON so that ProvinceRankResponse::Parse can convert one province at a time and
    // name the one that does not fit.
    std::optional<nlohmann::ordered_json> data;
    static void Reflect(engine::TypeBuilder<ProvinceAnswer>& t) {
        t.Field("msg", &ProvinceAnswer::msg)
            .Field("code", &ProvinceAnswer::code)
            .Field("data", &ProvinceAnswer::data);
    }
};

// The score text of a row as a whole number; a text that is not one counts as 0.
int32_t ScoreOf(const std::string& value) {
    int32_t n = 0;
    const char* end = value.data() + value.size();
    // from_chars neither throws nor skips spaces. "12a" stops before the end, "" holds no digits
    // and "3000000000" exceeds the range, so all three give 0; "-5" gives -5.
    auto [ptr, ec] = std::from_chars(value.data(), end, n);
    return ec == std::errc() && ptr == end ? n : 0;
}

// Sums beyond the 32-bit range stay at its edge instead of wrapping.
int32_t SaturatedSum(int32_t a, int32_t b) {
    // Added in 64 bits, where two 32-bit values cannot overflow: 2147483647 + 1 is 2147483648,
    // which the clamp brings back to 2147483647.
    const int64_t s = static_cast<int64_t>(a) + b;
    return static_cast<int32_t>(
        std::clamp<int64_t>(s, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The platform's open id goes into the query: it is escaped, so that no character of it
// can end the parameter or start another.
std::string QueryEscape(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Works byte by byte, so a multi-byte UTF-8 character turns into several escapes. The unsigned
    // type keeps c >> 4 within the 16 hex digits; "&" (0x26) becomes "%26".
    for (unsigned char c : text) {
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
            c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// GetRank and GetProvinceRank share this request; the two kinds of board differ in how their
// answers are parsed.
std::string BoardPath(VKSDKBase& sdk, int32_t paramId) {
    return std::string(kBoardPath) + "?openId=" + QueryEscape(sdk.GetOpenId()) +
           "&paramId=" + std::to_string(paramId);
}

// Builds an object with the single member `key`. The visit assigns whichever alternative the
// variant holds, so the value keeps its own JSON type instead of being turned into text. Invalid
// UTF-8 is replaced rather than thrown on, and the finished JSON goes through Base64Encrypt.
std::string ScoreContents(const std::string& key, const RankManager::Score& value) {
    nlohmann::ordered_json scores = nlohmann::ordered_json::object();
    std::visit([&](const auto& v) { scores[key] = v; }, value);
    return VeskoFramework::Utility::Ecryption::Base64Encrypt(
        scores.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

// An answer with too few parts gives an empty text here instead of an out-of-range read;
// WithLocation later treats an empty city or province as unknown.
std::string Part(const std::vector<std::string>& parts, size_t i) {
    return i < parts.size() ? parts[i] : std::string();
}

}  // namespace

RankManager& RankManager::GetInstance() {
    return engine::Runtime::Current().Singleton<RankManager>();
}

// ---- uploads ----------------------------------------------------------------------------

void RankManager::SetRank(const std::string& key, const Score& value, Success success, Fail fail) {
    HttpHeader body;
    body["rankContents"] = ScoreContents(key, value);
    PostScores(std::move(body), std::move(success), std::move(fail));
}

void RankManager::SetRank(const std::string& key, const Score& value, const std::string& extendField,
                          Success success, Fail fail) {
    HttpHeader body;
    body["rankContents"] = ScoreContents(key, value);
    // Sent even when empty, unlike the overload above, which leaves the field out.
    body["extendField"] = extendField;
    PostScores(std::move(body), std::move(success), std::move(fail));
}

void RankManager::SetRankWithUserInfo(const std::string& key, const Score& value, Success success,
                                      Fail fail) {
    VKSDKBase* sdk = VK::SDK();
    if (!sdk) {
        if (fail) fail(kNoPlatform);
        return;
    }
    // Encoded now because key and value are references that may be gone when the user info
    // arrives; the callback holds its own copy.
    const std::string contents = ScoreContents(key, value);
    sdk->GetUserInfo(
        [this, contents, success, fail](const DataStruct::UserInfo& user) {
            HttpHeader body;
            body["rankContents"] = contents;
            body["userName"] = user.nickName;
            body["avatar"] = user.avatarUrl;
            // Read when the user info arrives, so a change of the setting in between still counts
            // for this upload.
            if (SDKConfig::SetRankWithLocation())
                WithLocation(std::move(body), success, fail);
            else
                PostScores(std::move(body), success, fail);
        },
        [fail](int32_t, const std::string& message) {
            // The numeric code is dropped; fail receives just the message.
            if (fail) fail(message);
        });
}

// Adds city and province to the body and posts it. Each comes from the member first, then from
// storage, and the network is asked if either is still empty. The location request takes `fail`
// directly, so when the lookup fails that is reported and the score is not posted.
void RankManager::WithLocation(HttpHeader body, Success success, Fail fail) {
    StoragerManager& store = StoragerManager::Instance();
    if (_city.empty()) _city = store.GetString(kCityKey, "");
    body["city"] = _city;
    if (_province.empty()) _province = store.GetString(kProvinceKey, "");
    body["province"] = _province;
    // Both must be known. With a stored city but no province, the lookup runs and replaces both.
    if (!_city.empty() && !_province.empty())
        return PostScores(std::move(body), std::move(success), std::move(fail));
    // The lambda is mutable because it completes its own copy of the body, overwriting the values
    // set above. The answer holds the province at index 1 and the city at index 2; the setters
    // also store them, so a later upload can skip the request.
    GetLocation(
        [this, body, success, fail](const std::vector<std::string>& parts) mutable {
            SetCity(Part(parts, 2));
            SetProvince(Part(parts, 1));
            body["city"] = _city;
            body["province"] = _province;
            PostScores(std::move(body), success, fail);
        },
        fail);
}

// The common end of the uploads. Success needs two things: an HTTP answer and a code of 200 inside
// it. Transport errors, unreadable JSON and other codes all end in `fail`, each with its own text.
void RankManager::PostScores(HttpHeader body, Success success, Fail fail) {
    VKSDKBase* sdk = VK::SDK();
    if (!sdk) {
        if (fail) fail(kNoPlatform);
        return;
    }
    HttpManager::Instance().Post1(
        kSavePath, body,
        [success, fail](const std::string& text) {
            SaveRankArchiveRespon answer;
            // The parser throws on text it cannot convert; caught here, the error reaches the
            // caller's fail instead of leaving the HTTP callback.
            try {
                answer = engine::JsonUtility::FromJson<SaveRankArchiveRespon>(text);
            } catch (const std::exception& e) {
                if (fail) fail(e.what());
                return;
            }
            if (answer.code == 200) {
                if (success) success();
            } else if (fail) {
                fail("saveRankArchive fail code:" + std::to_string(answer.code));
            }
        },
        [fail](const std::string& text) {
            if (fail) fail(text);
        },
        sdk->GetHttpHeader(), 1, 0);
}

// ---- boards -----------------------------------------------------------------------------

void RankManager::GetRank(int32_t paramId, int32_t selfValue, BoardSuccess success, Fail fail) {
    // A cached board is answered without a request and even without a platform SDK. Entries have
    // no expiry, so a caller who wants the server's current board must call ClearCache first.
    if (auto it = _cacheData.find(paramId); it != _cacheData.end()) {
        RankData& board = it->second;
        // Merge edits the cached board in place. A later call with kNoSelfValue therefore still
        // shows the score merged here.
        if (success) success(selfValue == kNoSelfValue ? board : Merge(selfValue, board));
        return;
    }
    VKSDKBase* sdk = VK::SDK();
    if (!sdk) {
        if (fail) fail(kNoPlatform);
        return;
    }
    HttpManager::Instance().Get1(
        BoardPath(*sdk, paramId),
        [this, paramId, selfValue, success, fail](const std::string& text) {
            OnBoardAnswer(paramId, selfValue, text, success, fail);
        },
        [fail](const std::string& text) {
            if (fail) fail(text);
        },
        sdk->GetHttpHeader(), 1, 0);
}

// Turns the answer into a cache entry. Nothing is cached on failure, so the next GetRank asks the
// server again. Both failures pass on the raw answer text; the parser's own message goes to the
// log.
void RankManager::OnBoardAnswer(int32_t paramId, int32_t selfValue, const std::string& text,
                                const BoardSuccess& success, const Fail& fail) {
    ResponseData answer;
    try {
        answer = engine::JsonUtility::FromJson<ResponseData>(text);
    } catch (const std::exception& e) {
        VeskoFramework::Utility::Debug::LogSDK(std::string("RankManager.GetRank.error ") + e.what());
        if (fail) fail(text);
        return;
    }
    if (answer.code != 200 || !answer.data) {
        if (fail) fail(text);
        return;
    }
    // The data moves into the cache and `board` names the entry there, so Merge changes the cached
    // copy. If two requests for one paramId overlap, the later answer replaces the earlier one.
    RankData& board = _cacheData[paramId] = std::move(*answer.data);
    if (success) success(selfValue == kNoSelfValue ? board : Merge(selfValue, board));
}

// Puts the player's score into the board and ranks it again without the server. Take A 50, B 40, C
// 30 and a player D with 45: D is appended, sorting gives A, D, B, C, the cut to three rows drops
// C, and D's rank is 2. With 10 instead, D sorts last, is cut off and gets kOffBoardRank.
RankData& RankManager::Merge(int32_t selfValue, RankData& board) {
    const size_t n = board.rankList.size();
    const std::string self = std::to_string(selfValue);
    board.userInfo.value = self;
    auto mine = std::find_if(board.rankList.begin(), board.rankList.end(),
                             [&](const RankInfos& row) { return row.openId == board.userInfo.openId; });
    if (mine != board.rankList.end()) {
        // Overwrites the old score even when the new one is lower; keeping a best score is up to
        // the caller.
        mine->value = self;
    } else {
        RankInfos row;
        row.openId = board.userInfo.openId;
        row.userName = board.userInfo.userName;
        row.avatar = board.userInfo.avatar;
        row.extendField = board.userInfo.extendField;
        row.value = self;
        // A placeholder until the renumbering below.
        row.rank = 0;
        board.rankList.push_back(std::move(row));
    }
    // Highest first, compared as numbers, since as text "9" would beat "10". Being stable, the
    // sort leaves equal scores in their former order, so a player just appended lands behind
    // others with the same score.
    std::stable_sort(
        board.rankList.begin(), board.rankList.end(),
        [](const RankInfos& a, const RankInfos& b) { return ScoreOf(a.value) > ScoreOf(b.value); });
    for (size_t i = 0; i < board.rankList.size(); ++i) board.rankList[i].rank = static_cast<int32_t>(i + 1);
    // Cut after sorting, so the lowest row goes and the board keeps the length the server gave it.
    // A board that came empty stays empty.
    if (board.rankList.size() > n) board.rankList.resize(n);
    // Assumes the player was cut off; the search below replaces this if the row is still there.
    board.userInfo.rank = kOffBoardRank;
    for (const RankInfos& row : board.rankList)
        if (row.openId == board.userInfo.openId) {
            board.userInfo.rank = row.rank;
            break;
        }
    return board;
}

void RankManager::ClearCache() {
    _cacheData.clear();
}

void RankManager::ClearCache(int32_t paramId) {
    // An id that is not cached is ignored.
    _cacheData.erase(paramId);
}

bool RankManager::HasCache(int32_t paramId) const {
    return _cacheData.contains(paramId);
}

// ---- provinces --------------------------------------------------------------------------

ProvinceRankResponse ProvinceRankResponse::Parse(std::string_view text) {
    // Parses in two steps: the envelope first, then each member of data as a province record.
    // Throws when either step fails; OnProvinceAnswer catches it.
    const ProvinceAnswer raw = engine::JsonUtility::FromJson<ProvinceAnswer>(text);
    ProvinceRankResponse answer;
    answer.msg = raw.msg;
    answer.code = raw.code;
    if (raw.data) {
        // Needed because items() also walks arrays, with the indexes as keys, and would make
        // provinces named "0" and "1".
        if (!raw.data->is_object()) throw std::runtime_error("ProvinceRankResponse.data is not an object");
        ProvinceRankMap provinces;
        for (const auto& [name, value] : raw.data->items()) {
            try {
                provinces[name] = engine::JsonUtility::FromJsonValue<ProvinceRankData>(value);
            } catch (const std::exception& e) {
                // Puts the province's name in front of the cause. One record that cannot be
                // converted rejects the whole answer.
                throw std::runtime_error("ProvinceRankResponse.data." + name + ": " + e.what());
            }
        }
        answer.data = std::move(provinces);
    }
    return answer;
}

// Asks the server on each call; _cacheData is neither read nor filled, so ClearCache has no effect
// on province boards.
void RankManager::GetProvinceRank(int32_t paramId, ProvinceSuccess success, Fail fail) {
    VKSDKBase* sdk = VK::SDK();
    if (!sdk) {
        if (fail) fail(kNoPlatform);
        return;
    }
    HttpManager::Instance().Get1(
        BoardPath(*sdk, paramId),
        [this, success, fail](const std::string& text) { OnProvinceAnswer(text, success, fail); },
        [fail](const std::string& text) {
            if (fail) fail(text);
        },
        sdk->GetHttpHeader(), 1, 0);
}

void RankManager::OnProvinceAnswer(const std::string& text, const ProvinceSuccess& success,
                                   const Fail& fail) {
    ProvinceRankResponse answer;
    try {
        answer = ProvinceRankResponse::Parse(text);
    } catch (const std::exception& e) {
        // Building a std::string from a null pointer is undefined, hence the test. Unreadable
        // answers report the parser's message, refused ones the raw text.
        if (fail) fail(e.what() ? e.what() : "");
        return;
    }
    if (answer.code != 200 || !answer.data) {
        if (fail) fail(text);
        return;
    }
    // The sort fields are computed here and overwrite anything the answer carried under those
    // names: count 120 and virtualCount 30 give sortCount 150. GetProvinceRankSorted relies on
    // this having run before its callback.
    for (auto& [name, province] : *answer.data) {
        province.sortCount = SaturatedSum(province.count, province.virtualCount);
        province.sortSum = SaturatedSum(province.sum, province.virtualSum);
    }
    if (success) success(*answer.data);
}

// `by` is a member pointer that selects the field to sort on, so the two public variants share one
// body. Sums of 10, 30 and 20 come out as 30, 20, 10.
void RankManager::GetProvinceRankSorted(int32_t paramId, int32_t ProvinceRankData::*by,
                                        ProvinceSuccess success, Fail fail) {
    GetProvinceRank(
        paramId,
        [by, success](const ProvinceRankMap& provinces) {
            // Copied into a vector because a map's keys are const and its entries cannot be
            // swapped by a sort. The callback's map stays unchanged.
            std::vector<std::pair<std::string, ProvinceRankData>> rows(provinces.begin(), provinces.end());
            // Stable, so provinces with equal values keep the order they had in the unsorted map.
            std::stable_sort(rows.begin(), rows.end(),
                             [by](const auto& a, const auto& b) { return a.second.*by > b.second.*by; });
            ProvinceRankMap sorted;
            // Inserted in sorted order; the result depends on ProvinceRankMap keeping insertion
            // order.
            for (auto& [name, province] : rows) sorted.emplace(std::move(name), std::move(province));
            if (success) success(sorted);
        },
        std::move(fail));
}

void RankManager::GetProvinceRankSortSum(int32_t paramId, ProvinceSuccess success, Fail fail) {
    GetProvinceRankSorted(paramId, &ProvinceRankData::sortSum, std::move(success), std::move(fail));
}

void RankManager::GetProvinceRankSortCount(int32_t paramId, ProvinceSuccess success, Fail fail) {
    GetProvinceRankSorted(paramId, &ProvinceRankData::sortCount, std::move(success), std::move(fail));
}

// ---- location ---------------------------------------------------------------------------

void RankManager::GetLocation(LocationSuccess success, Fail fail) {
    VKSDKBase* sdk = VK::SDK();
    if (!sdk) {
        if (fail) fail(kNoPlatform);
        return;
    }
    HttpManager::Instance().Get1(
        kLocationPath,
        [success, fail](const std::string& text) {
            GetProvinceResponseData answer;
            try {
                answer = engine::JsonUtility::FromJson<GetProvinceResponseData>(text);
            } catch (const std::exception& e) {
                if (fail) fail(e.what());
                return;
            }
            // Logged before the check, so data may be absent; value_or prevents an access to an
            // empty optional.
            VeskoFramework::Utility::Debug::Log("GetLocation.data = " + answer.data.value_or(""));
            if (answer.code != 200 || !answer.data) {
                if (fail) fail(text);
                return;
            }
            // Data is one text such as "[A,B,C]". Removing the brackets leaves "A,B,C", and
            // splitting at the commas gives A, B and C. Spaces and quotes would stay in the parts.
            std::string location;
            for (char c : *answer.data)
                if (c != '[' && c != ']') location += c;
            std::vector<std::string> parts;
            size_t start = 0;
            for (size_t comma; (comma = location.find(',', start)) != std::string::npos; start = comma + 1)
                parts.push_back(location.substr(start, comma - start));
            // The rest after the last comma. It is added even when empty, so the callback gets at
            // least one part.
            parts.push_back(location.substr(start));
            if (success) success(parts);
        },
        [fail](const std::string& text) {
            if (fail) fail(text);
        },
        sdk->GetHttpHeader(), 1, 0);
}

// Answers from storage when a province is saved there, unless `real` demands a new lookup. The
// storage read also replaces _province, and that value remains if the lookup fails. An answer with
// fewer than two parts is still a success, with an empty province.
void RankManager::GetProvince(TextSuccess success, Fail fail, bool real) {
    _province = StoragerManager::Instance().GetString(kProvinceKey, "");
    if (!real && !_province.empty()) {
        if (success) success(_province);
        return;
    }
    GetLocation(
        [this, success](const std::vector<std::string>& parts) {
            SetProvince(Part(parts, 1));
            if (success) success(_province);
        },
        std::move(fail));
}

void RankManager::GetCity(TextSuccess success, Fail fail, bool) {
    // The city is looked up every time, whatever `real` says.
    GetLocation(
        [this, success](const std::vector<std::string>& parts) {
            // Stores the city alone, though the same answer may carry the province. An upload with
            // location still does its own lookup while the province is unknown.
            SetCity(Part(parts, 2));
            if (success) success(_city);
        },
        std::move(fail));
}

// Member and storage are written together: WithLocation reads the member first and falls back to
// storage when it is empty. An empty city is saved too, and leads to a new lookup at the next
// upload with location.
void RankManager::SetCity(const std::string& city) {
    _city = city;
    StoragerManager::Instance().SetString(kCityKey, city);
}

void RankManager::SetProvince(const std::string& province) {
    _province = province;
    // GetProvince reads the stored value and not the member, so without this write it would ask
    // the network again.
    StoragerManager::Instance().SetString(kProvinceKey, province);
}

// ---- records ----------------------------------------------------------------------------

void RankInfos::Reflect(engine::TypeBuilder<RankInfos>& t) {
    // The quoted names are the JSON keys of a board row. They must match the server's spelling;
    // the C++ members may be renamed freely.
    t.Field("value", &RankInfos::value)
        .Field("openId", &RankInfos::openId)
        .Field("userName", &RankInfos::userName)
        .Field("avatar", &RankInfos::avatar)
        .Field("extendField", &RankInfos::extendField)
        .Field("rank", &RankInfos::rank)
        .Field("city", &RankInfos::city)
        .Field("province", &RankInfos::province)
        .Field("provinceUserCount", &RankInfos::provinceUserCount)
        .Field("provinceValue", &RankInfos::provinceValue);
}

void RankData::Reflect(engine::TypeBuilder<RankData>& t) {
    t.Field("userInfo", &RankData::userInfo).Field("rankList", &RankData::rankList);
}

void ResponseData::Reflect(engine::TypeBuilder<ResponseData>& t) {
    // `data` is optional, which lets OnBoardAnswer tell an answer without a board from an empty
    // board.
    t.Field("msg", &ResponseData::msg).Field("code", &ResponseData::code).Field("data", &ResponseData::data);
}

void SaveRankArchiveRespon::Reflect(engine::TypeBuilder<SaveRankArchiveRespon>& t) {
    t.Field("msg", &SaveRankArchiveRespon::msg).Field("code", &SaveRankArchiveRespon::code);
}

void GetProvinceResponseData::Reflect(engine::TypeBuilder<GetProvinceResponseData>& t) {
    // `data` is plain text here, not a JSON array; GetLocation splits it itself.
    t.Field("msg", &GetProvinceResponseData::msg)
        .Field("code", &GetProvinceResponseData::code)
        .Field("data", &GetProvinceResponseData::data);
}

void ProvinceRankData::Reflect(engine::TypeBuilder<ProvinceRankData>& t) {
    t.Field("virtualSum", &ProvinceRankData::virtualSum)
        .Field("count", &ProvinceRankData::count)
        .Field("sum", &ProvinceRankData::sum)
        .Field("list", &ProvinceRankData::list)
        .Field("virtualCount", &ProvinceRankData::virtualCount)
        .Field("sortCount", &ProvinceRankData::sortCount)
        .Field("sortSum", &ProvinceRankData::sortSum);
}

void ProvinceRankResponse::Reflect(engine::TypeBuilder<ProvinceRankResponse>& t) {
    // `data` is left out on purpose of this list: Parse fills it province by province.
    t.Field("msg", &ProvinceRankResponse::msg).Field("code", &ProvinceRankResponse::code);
}

}  // namespace VeskoSDK
