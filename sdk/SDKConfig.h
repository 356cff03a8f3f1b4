#pragma once
// The SDK layer's build settings, each declared once with its default. They are
// process-wide values (reset when a runtime starts) that the game may change before
// VKSDKManager::Init runs: `SDKConfig::AddEditorComponent = false;`.

#include <cstdint>
#include <string>

#include "engine/core/ProcessSetting.h"

namespace VeskoSDK {

class SDKConfig {
public:
    SDKConfig() = delete;

    template <class T>
    using Setting = engine::ProcessSetting<T>;

    // Version of the SDK layer, logged at start-up.
    static inline Setting<std::string> Version{"1.0.9"};
    // Name of the game: logged at start-up, and the key prefix of the local store when
    // ArchivesAddPrefix is set.
    static inline Setting<std::string> GameName{""};
    // Rewarded videos are granted at once, without an advert.
    static inline Setting<bool> IsFreeReward{false};
    static inline Setting<bool> EnableBanner{true};
    static inline Setting<bool> EnableInterAd{true};
    // Resource paths of the SDK's dialogs; empty selects the built-in one.
    static inline Setting<std::string> AgePanel{""};
    static inline Setting<std::string> RealNamePanel{""};
    static inline Setting<std::string> PrivacyPanel{""};
    static inline Setting<std::string> PrivacyConfirmPanel{""};
    static inline Setting<std::string> PrivacyDetailPanel{""};
    static inline Setting<std::string> TermsDetailPanel{""};
    // Company folder of the privacy policy and user terms on the SDK data server.
    static inline Setting<std::string> CompanyName{"vesko"};
    // With adverts removed, rewarded videos are granted without an advert.
    static inline Setting<bool> CanFreeGetRewardRemoveAd{false};
    // The development platform (VKEditor) instead of the Android one.
    static inline Setting<bool> AddEditorComponent{false};
    // Logging on, unless the build parameters say otherwise.
    static inline Setting<bool> IsLog{true};
    // A build for markets abroad, unless the build parameters say otherwise.
    static inline Setting<bool> IsAbroad{false};
    // The clock follows the server's time.
    static inline Setting<bool> UseServerTime{true};
    // Seconds between periodic archive uploads.
    static inline Setting<int32_t> ArchivesMaxTime{300};
    // Prefix local-store keys with GameName.
    static inline Setting<bool> ArchivesAddPrefix{false};
    // Archive server channel, 1 or 2.
    static inline Setting<int32_t> ArchivesChannel{2};
    // Send the player's city and province with leaderboard scores.
    static inline Setting<bool> SetRankWithLocation{false};
    // When set, the URL of the privacy policy text instead of the company's default.
    static inline Setting<std::string> CustomPrivacy{""};
};

}  // namespace VeskoSDK
