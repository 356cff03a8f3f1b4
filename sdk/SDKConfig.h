#pragma once
// The SDK layer's build settings, with their defaults. Each is a process-wide value the
// game may change before VKSDKManager::Init runs.

#include <cstdint>
#include <string>

namespace VeskoSDK {

class SDKConfig {
public:
    SDKConfig() = delete;

    // Version of the SDK layer, logged at start-up. "1.0.9".
    static std::string& Version();
    // Name of the game: logged at start-up, and the key prefix of the local store when
    // ArchivesAddPrefix is set. Empty.
    static std::string& GameName();
    // Rewarded videos are granted at once, without an advert. false.
    static bool& IsFreeReward();
    static bool& EnableBanner();   // true
    static bool& EnableInterAd();  // true
    // Resource paths of the SDK's dialogs; empty selects the built-in one.
    static std::string& AgePanel();
    static std::string& RealNamePanel();
    static std::string& PrivacyPanel();
    static std::string& PrivacyConfirmPanel();
    static std::string& PrivacyDetailPanel();
    static std::string& TermsDetailPanel();
    // Company folder of the privacy policy and user terms on the SDK data server. "vesko".
    static std::string& CompanyName();
    // With adverts removed, rewarded videos are granted without an advert. false.
    static bool& CanFreeGetRewardRemoveAd();
    // The development platform (VKEditor) instead of the Android one. false.
    static bool& AddEditorComponent();
    // Logging on, unless the build parameters say otherwise. true.
    static bool& IsLog();
    // A build for markets abroad, unless the build parameters say otherwise. false.
    static bool& IsAbroad();
    // The clock follows the server's time. true.
    static bool& UseServerTime();
    // Seconds between periodic archive uploads. 300.
    static int32_t& ArchivesMaxTime();
    // Prefix local-store keys with GameName. false.
    static bool& ArchivesAddPrefix();
    // Archive server channel, 1 or 2. 2.
    static int32_t& ArchivesChannel();
    // Send the player's city and province with leaderboard scores. false.
    static bool& SetRankWithLocation();
    // When set, the URL of the privacy policy text instead of the company's default.
    static std::string& CustomPrivacy();
};

}  // namespace VeskoSDK
