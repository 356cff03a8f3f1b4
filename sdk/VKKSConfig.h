#pragma once
// Settings of the Kuaishou mini-game host.
// Each is a process-wide value, reset when a runtime starts. In an Android build these
// hosts' features answer that they are not available; the settings keep shared code alike.

#include <cstdint>
#include <string>

#include "engine/core/MathTypes.h"
#include "engine/core/ProcessSetting.h"

namespace VeskoSDK {

class VKKSConfig {
public:
    VKKSConfig() = delete;

    template <class T>
    using Setting = engine::ProcessSetting<T>;

    // App identifier (header "umid").
    static inline Setting<std::string> UMID{"7c2f1e5d0b3a8f4962e1d7b5"};
    // Channel (header "channel").
    static inline Setting<std::string> PlatformString{"kuaishou"};
    // Platform number (header "platform").
    static inline Setting<std::string> Platform{"1"};
    // Game version sent with the login request.
    static inline Setting<int32_t> GameVersion{1};
    // Start-up fetches the online data.
    static inline Setting<bool> NeedOnlineData{true};
    // The platform uses cloud archives.
    static inline Setting<bool> IsArchive{false};
    // Advert unit identifiers.
    static inline Setting<std::string> BannerId{"ks_banner_2f6a9c3e"};
    static inline Setting<std::string> RewardId{"ks_reward_7d1b4e8a"};
    static inline Setting<std::string> IntersId{"ks_inters_5c0e3a9f"};
    // GravityEngine access values.
    static inline Setting<std::string> GEAccessToken{""};
    static inline Setting<std::string> GEAppKey{""};
    // Host keys.
    static inline Setting<std::string> AppID{""};
    static inline Setting<std::string> SignKey{""};
};

}  // namespace VeskoSDK
