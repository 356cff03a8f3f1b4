#pragma once
// Settings of the WeChat mini-game host.
// Each is a process-wide value, reset when a runtime starts. In an Android build these
// hosts' features answer that they are not available; the settings keep shared code alike.

#include <cstdint>
#include <string>

#include "engine/core/MathTypes.h"
#include "engine/core/ProcessSetting.h"
#include "engine/core/Screen.h"
#include "framework/bootstrap/FrameworkConfig.h"

namespace VeskoSDK {

class WeChatConfig {
public:
    WeChatConfig() = delete;

    template <class T>
    using Setting = engine::ProcessSetting<T>;

    // App identifier (header "umid").
    static inline Setting<std::string> UMID{"vesko_dev_app_0000000000000001"};
    // Channel (header "channel").
    static inline Setting<std::string> PlatformString{"wx"};
    // Platform number (header "platform").
    static inline Setting<std::string> Platform{"1"};
    // Game version sent with the login request.
    static inline Setting<int32_t> GameVersion{1};
    // The platform uses cloud archives.
    static inline Setting<bool> IsArchive{false};
    // Platform numbers on iOS and Android hosts.
    static inline Setting<std::string> PlatformIos{"1"};
    static inline Setting<std::string> PlatformAndroid{"1"};
    // Host keys.
    static inline Setting<std::string> AppID{""};
    static inline Setting<std::string> Appsecret{""};
    // Archives in the host's cloud.
    static inline Setting<bool> CloudArchive{false};
    // Start-up may go on without the online data.
    static inline Setting<bool> IsEnterGameNoData{true};
    // Advert unit identifiers.
    static inline Setting<std::string> BannerId{"adunit-3f9a2c7e1b5d8064"};
    static inline Setting<std::string> RewardId{"adunit-7b1e4d9a0c3f6258"};
    static inline Setting<std::string> IntersId{"adunit-c5a8e2f71d4b9036"};
    static inline Setting<std::string> MoreGrid{"adunit-19d6b3e8a5f2c407"};
    static inline Setting<std::string> MatrixGrid{"adunit-e2c7f1a94b6d3085"};
    static inline Setting<std::string> SingleGrid{"adunit-6a4d0e3c8f1b7592"};
    // Banner: x 0, y 0, the screen width when the setting is first used, height 300.
    static inline Setting<engine::Rect> BannerStyle{
        engine::ComputedDefault, [] {
            return engine::Rect{0, 0, static_cast<float>(engine::Screen::width()), 300};
        }};
    static inline Setting<std::string> CloudEnvId{""};
    // GravityEngine access values.
    static inline Setting<std::string> GEAccessToken{""};
    static inline Setting<std::string> GEAppKey{""};
    // Locations of the share texts.
    static inline Setting<std::string> ShareLocationMenu{"menu"};
    static inline Setting<std::string> ShareLocationReward{"reward"};
    static inline Setting<std::string> ShareLocationInvite{"Invite"};
    // The club button's image, on the SDK data server.
    static inline Setting<std::string> ClubImageUrl{
        engine::ComputedDefault,
        [] { return VeskoFramework::FrameworkConfig::DataUrl() + "vesko/club/club_button.png"; }};
    // The DN attribution SDK.
    static inline Setting<bool> IsOpenDnSDK{false};
    static inline Setting<std::string> DnAppId{""};
    static inline Setting<std::string> DnSecretKey{""};
    static inline Setting<std::string> DnDataId{""};
};

}  // namespace VeskoSDK
