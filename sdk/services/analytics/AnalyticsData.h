#pragma once
// What game code hands the event analytics service: the enumerations it names events
// with (each sent as its member name, never its number) and the records of resource and
// custom events, with the answer envelope of the event endpoints.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/EnumNames.h"
#include "engine/core/TypeInfo.h"

namespace VeskoSDK {

enum class ShareAction { request = 0, show = 1, click = 2 };
VESKO_ENUM(ShareAction, request, show, click)

enum class AdEventAction { request = 0, show = 1, onclick = 2, playEnd = 3 };
VESKO_ENUM(AdEventAction, request, show, onclick, playEnd)

enum class AdEventType {
    banner = 0,
    nativebanner = 1,
    templatebanner = 2,
    cross_banner = 3,
    videospot = 4,
    gamePortalAd = 5,
    spot = 6,
    nativespot = 7,
    templatespot = 8,
    cross_spot = 9,
    reward = 10,
    rewardsplash = 11,
    splash = 12,
    nativeSplash = 13,
    cross_float = 14,
    cross_exit = 15,
    many = 16,
    matrix = 17,
    single = 18
};
VESKO_ENUM(AdEventType, banner, nativebanner, templatebanner, cross_banner, videospot, gamePortalAd, spot,
           nativespot, templatespot, cross_spot, reward, rewardsplash, splash, nativeSplash, cross_float,
           cross_exit, many, matrix, single)

enum class ConsumeOutputEventType { None = 0, output = 1, cost = 2, transform = 3 };
VESKO_ENUM(ConsumeOutputEventType, None, output, cost, transform)

// For callers' own bookkeeping; the service sends them only as the texts callers put in
// the records.
enum class AdInterType { spot_sys = 0, videospot = 1, matrixspot = 2 };
VESKO_ENUM(AdInterType, spot_sys, videospot, matrixspot)
enum class ConsumeOutputAction {
    video_get = 0,
    get = 1,
    coin_get = 2,
    share_get = 3,
    purchase = 4,
    cost = 5
};
VESKO_ENUM(ConsumeOutputAction, video_get, get, coin_get, share_get, purchase, cost)
enum class ConsumeOutputAeestType { gold = 0, vit = 1, revive = 2 };
VESKO_ENUM(ConsumeOutputAeestType, gold, vit, revive)

// The member name of an enumeration value, as the endpoints take it; empty for a cast
// number that names no member.
template <engine::NamedEnum E>
std::string NameOf(E value) {
    const std::string* name = engine::NamesOf<E>().Name(value);
    return name ? *name : std::string();
}

// One resource of a consumption or output event.
struct ConsumeOutputContent {
    std::string goods;
    int32_t num = 0;
    int32_t balance = 0;
};

struct ConsumeOutput {
    std::string action;
    // Absent is refused; present and empty is sent as "[]".
    std::optional<std::vector<ConsumeOutputContent>> content;
    std::string eventCode;
    ConsumeOutputEventType eventType = ConsumeOutputEventType::output;
    int32_t level = 0;
    int32_t rank = 0;
    std::string source;
    int32_t status = 0;
    int64_t timeConsume = 0;
    std::string pattern;
};

// Of these only action, eventCode, eventName, type and pattern are sent.
struct CustomData {
    std::string action;
    int32_t bundleId = 0;
    std::string bundleName;
    int32_t dataVersion = 0;
    std::string eventCode;
    std::string eventName;
    std::string type;
    std::string pattern;
};

// The event endpoints' answer: code 200 when the event was taken.
struct UpLoadingBackResultInfo {
    VESKO_RECORD(UpLoadingBackResultInfo)
    std::string msg;
    int32_t code = 0;
    static void Reflect(engine::TypeBuilder<UpLoadingBackResultInfo>& t);
};

}  // namespace VeskoSDK
