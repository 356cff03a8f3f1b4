#pragma once
// Settings of the TouTiao mini-game host.
// Each is a process-wide value, reset when a runtime starts. In an Android build these
// hosts' features answer that they are not available; the settings keep shared code alike.

#include <cstdint>
#include <string>

#include "engine/core/MathTypes.h"
#include "engine/core/ProcessSetting.h"
#include "engine/core/Screen.h"

namespace VeskoSDK {

class TouTiaoConfig {
public:
    TouTiaoConfig() = delete;

    template <class T>
    using Setting = engine::ProcessSetting<T>;

    // App identifier (header "umid").
    static inline Setting<std::string> UMID{"vesko_dev_app_0000000000000001"};
    // Channel (header "channel").
    static inline Setting<std::string> PlatformString{"tt"};
    // Platform number (header "platform").
    static inline Setting<std::string> Platform{"1"};
    // Game version sent with the login request.
    static inline Setting<int32_t> GameVersion{1};
    // Start-up fetches the online data.
    static inline Setting<bool> NeedOnlineData{true};
    // Platform numbers on iOS and Android hosts.
    static inline Setting<std::string> PlatformIos{"1"};
    static inline Setting<std::string> PlatformAndroid{"1"};
    // Start-up may go on without the online data.
    static inline Setting<bool> IsEnterGameNoData{false};
    // Host app identifier.
    static inline Setting<std::string> AppID{"tt4c8e1f6a2d9b3057e1"};
    // Advert unit identifiers.
    static inline Setting<std::string> BannerId{"1b7e4c9a2f5d08e3c6"};
    static inline Setting<std::string> RewardId{"4d2a8f1c6e9b3a07d5"};
    static inline Setting<std::string> IntersId{"8c5f3e0a7d2b6e91f4"};
    // Banner: x 0, y 0, the screen width when the setting is first used, height 300.
    static inline Setting<engine::Rect> BannerStyle{
        engine::ComputedDefault, [] {
            return engine::Rect{0, 0, static_cast<float>(engine::Screen::width()), 300};
        }};
    // GravityEngine access values.
    static inline Setting<std::string> GEAccessToken{""};
    static inline Setting<std::string> GEAppKey{""};
};

}  // namespace VeskoSDK
