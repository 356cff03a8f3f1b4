#pragma once
// Settings of the Huawei quick-game host.
// Each is a process-wide value, reset when a runtime starts. In an Android build these
// hosts' features answer that they are not available; the settings keep shared code alike.

#include <cstdint>
#include <string>

#include "engine/core/MathTypes.h"
#include "engine/core/ProcessSetting.h"

namespace VeskoSDK {

class VKHuaWeiConfig {
public:
    VKHuaWeiConfig() = delete;

    template <class T>
    using Setting = engine::ProcessSetting<T>;

    // App identifier (header "umid").
    static inline Setting<std::string> UMID{"9e4b3a7f2d5c0b6184a3f9d7"};
    // Channel (header "channel").
    static inline Setting<std::string> PlatformString{"huawei"};
    // Platform number (header "platform").
    static inline Setting<std::string> Platform{"1"};
    // Game version sent with the login request.
    static inline Setting<int32_t> GameVersion{1};
    // Start-up fetches the online data.
    static inline Setting<bool> NeedOnlineData{true};
    // The platform uses cloud archives.
    static inline Setting<bool> IsArchive{false};
    // Advert unit identifiers.
    static inline Setting<std::string> BannerId{"hw_banner_4a9d2e7c"};
    static inline Setting<std::string> RewardId{"hw_reward_1f6c8b3e"};
    static inline Setting<std::string> IntersId{"hw_inters_7e0a5d2f"};
    // GravityEngine access value.
    static inline Setting<std::string> GEAccessToken{""};
    // Host app identifier.
    static inline Setting<std::string> AppID{""};
};

}  // namespace VeskoSDK
