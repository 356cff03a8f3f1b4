#pragma once
// Settings of the Alipay mini-game host.
// Each is a process-wide value, reset when a runtime starts. In an Android build these
// hosts' features answer that they are not available; the settings keep shared code alike.

#include <cstdint>
#include <string>

#include "engine/core/MathTypes.h"
#include "engine/core/ProcessSetting.h"
#include "engine/core/Screen.h"

namespace VeskoSDK {

class VKAliPayConfig {
public:
    VKAliPayConfig() = delete;

    template <class T>
    using Setting = engine::ProcessSetting<T>;

    // App identifier (header "umid").
    static inline Setting<std::string> UMID{"0f5c4b8a3e6d1c7295b4a0e8"};
    // Channel (header "channel").
    static inline Setting<std::string> PlatformString{"zhifubao"};
    // Platform number (header "platform").
    static inline Setting<std::string> Platform{"1"};
    // Game version sent with the login request.
    static inline Setting<int32_t> GameVersion{1};
    // Start-up fetches the online data.
    static inline Setting<bool> NeedOnlineData{true};
    // The platform uses cloud archives.
    static inline Setting<bool> IsArchive{false};
    // Advert unit identifiers.
    static inline Setting<std::string> BannerId{"ali_banner_6c3f9a1e"};
    static inline Setting<std::string> RewardId{"ali_reward_2e8b5d0c"};
    static inline Setting<std::string> IntersId{"ali_inters_9d4a7f3b"};
    // GravityEngine access value.
    static inline Setting<std::string> GEAccessToken{""};
    // Host app identifier.
    static inline Setting<std::string> AppID{""};
    // Banner: x 0, y 0, the screen width when the setting is first used, height 100.
    static inline Setting<engine::Rect> BannerStyle{
        engine::ComputedDefault, [] {
            return engine::Rect{0, 0, static_cast<float>(engine::Screen::width()), 100};
        }};
};

}  // namespace VeskoSDK
