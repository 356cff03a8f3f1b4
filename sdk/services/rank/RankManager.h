#pragma once
// Leaderboards of the SDK's service for game code: uploads the player's scores, reads
// per-player boards (cached per board id, with the player's latest own score merged and
// ranked on the device without asking again), province boards with their sums, and the
// player's province and city as the server places the request's address. Every result
// comes back through the caller's callbacks on the main thread, in a later frame; the
// SDK itself calls none of these operations.

#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/ordered_map.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/TypeInfo.h"
#include "framework/http/HttpManager.h"

namespace VeskoSDK {

// One row of a board, or the player's own row.
struct RankInfos {
    VESKO_RECORD(RankInfos)
    // The score as decimal text.
    std::string value;
    std::string openId;
    std::string userName;
    std::string avatar;
    std::string extendField;
    int32_t rank = 0;
    // Carried along, never read.
    std::string city;
    std::string province;
    int32_t provinceUserCount = 0;
    int32_t provinceValue = 0;
    static void Reflect(engine::TypeBuilder<RankInfos>& t);
};

struct RankData {
    VESKO_RECORD(RankData)
    RankInfos userInfo;
    std::vector<RankInfos> rankList;
    static void Reflect(engine::TypeBuilder<RankData>& t);
};

struct ResponseData {
    VESKO_RECORD(ResponseData)
    std::string msg;
    int32_t code = 0;
    std::optional<RankData> data;
    static void Reflect(engine::TypeBuilder<ResponseData>& t);
};

struct SaveRankArchiveRespon {
    VESKO_RECORD(SaveRankArchiveRespon)
    std::string msg;
    int32_t code = 0;
    static void Reflect(engine::TypeBuilder<SaveRankArchiveRespon>& t);
};

struct GetProvinceResponseData {
    VESKO_RECORD(GetProvinceResponseData)
    std::string msg;
    int32_t code = 0;
    // The location text, "[country,province,city]".
    std::optional<std::string> data;
    static void Reflect(engine::TypeBuilder<GetProvinceResponseData>& t);
};

struct ProvinceRankData {
    VESKO_RECORD(ProvinceRankData)
    int32_t virtualSum = 0;
    int32_t count = 0;
    int32_t sum = 0;
    // Carried along, never read.
    std::vector<ProvinceRankData> list;
    int32_t virtualCount = 0;
    // Worked out on the device: count + virtualCount, sum + virtualSum.
    int32_t sortCount = 0;
    int32_t sortSum = 0;
    static void Reflect(engine::TypeBuilder<ProvinceRankData>& t);
};

// Provinces by name, in the server's order (or the order a sorted read asked for).
using ProvinceRankMap = nlohmann::ordered_map<std::string, ProvinceRankData>;

// The province board's answer. Only msg and code are reflected: `data` is read member by
// member, so that the provinces keep the server's order.
struct ProvinceRankResponse {
    VESKO_RECORD(ProvinceRankResponse)
    std::string msg;
    int32_t code = 0;
    std::optional<ProvinceRankMap> data;
    static void Reflect(engine::TypeBuilder<ProvinceRankResponse>& t);
    // Throws std::runtime_error naming what does not fit.
    static ProvinceRankResponse Parse(std::string_view text);
};

class RankManager {
public:
    using Success = std::function<void()>;
    using Fail = std::function<void(const std::string&)>;
    using BoardSuccess = std::function<void(const RankData&)>;
    using ProvinceSuccess = std::function<void(const ProvinceRankMap&)>;
    using LocationSuccess = std::function<void(const std::vector<std::string>&)>;
    using TextSuccess = std::function<void(const std::string&)>;
    // A score: a number, or a text the server reads as one.
    using Score = std::variant<int64_t, double, std::string>;

    // Created by the first call, for the process.
    static RankManager& GetInstance();

    static constexpr const char* kCityKey = "rank_city";
    static constexpr const char* kProvinceKey = "rank_province";
    // Asked of GetRank: the cached board as it is, without the player's own score merged.
    static constexpr int32_t kNoSelfValue = -1;
    // userInfo.rank of a player the merged board leaves out.
    static constexpr int32_t kOffBoardRank = 10000;

    void SetRank(const std::string& key, const Score& value, Success success, Fail fail);
    void SetRank(const std::string& key, const Score& value, const std::string& extendField, Success success,
                 Fail fail);
    // With the platform's profile (name and avatar) and, when SDKConfig::SetRankWithLocation
    // is on, the player's city and province.
    void SetRankWithUserInfo(const std::string& key, const Score& value, Success success, Fail fail);

    // The board `paramId`: from the cache when it is there (no request), else from the
    // server. Unless selfValue is kNoSelfValue, the player's own score is merged first.
    void GetRank(int32_t paramId, int32_t selfValue, BoardSuccess success, Fail fail);
    // Provinces with their totals; never cached.
    void GetProvinceRank(int32_t paramId, ProvinceSuccess success, Fail fail);
    // The same, ordered by sortSum or sortCount, highest first; ties keep the server's order.
    void GetProvinceRankSortSum(int32_t paramId, ProvinceSuccess success, Fail fail);
    void GetProvinceRankSortCount(int32_t paramId, ProvinceSuccess success, Fail fail);

    // The location text split at each ","; part 1 is the province, part 2 the city.
    void GetLocation(LocationSuccess success, Fail fail);
    void GetProvince(TextSuccess success, Fail fail, bool real);
    void GetCity(TextSuccess success, Fail fail, bool real);
    void SetCity(const std::string& city);
    void SetProvince(const std::string& province);

    void ClearCache();
    void ClearCache(int32_t paramId);
    bool HasCache(int32_t paramId) const;

    // Puts the player's own score into `board` (in place) and ranks it: the row of
    // userInfo.openId takes `selfValue` (or a new row is added), rows are ordered by value
    // (highest first, ties in their order), numbered from 1 and cut back to the length the
    // board came with. userInfo.rank becomes the player's rank, or kOffBoardRank.
    static RankData& Merge(int32_t selfValue, RankData& board);

    std::string _city;
    std::string _province;
    std::map<int32_t, RankData> _cacheData;

private:
    // Uploads the body (rankContents first) to the save endpoint.
    void PostScores(VeskoFramework::HttpHeader body, Success success, Fail fail);
    void WithLocation(VeskoFramework::HttpHeader body, Success success, Fail fail);
    void OnBoardAnswer(int32_t paramId, int32_t selfValue, const std::string& text,
                       const BoardSuccess& success, const Fail& fail);
    void OnProvinceAnswer(const std::string& text, const ProvinceSuccess& success, const Fail& fail);
    void GetProvinceRankSorted(int32_t paramId, int32_t ProvinceRankData::*by, ProvinceSuccess success,
                               Fail fail);
};

}  // namespace VeskoSDK
