#pragma once
// Identity settings of the iOS platform, and the TopOn advert mediation identifiers it answers.
// Each is a process-wide value, reset when a runtime starts; the advert unit identifiers
// and host keys of the platform join with its implementation.

#include <cstdint>
#include <string>

#include "engine/core/ProcessSetting.h"

namespace VeskoSDK {

class VKiOSConfig {
public:
    VKiOSConfig() = delete;

    template <class T>
    using Setting = engine::ProcessSetting<T>;

    // App identifier (header "umid").
    static inline Setting<std::string> UMID{"6b1e0d4c9a2f7e3851d0c6a4"};
    // Channel (header "channel").
    static inline Setting<std::string> PlatformString{"appstore"};
    // Platform number (header "platform").
    static inline Setting<std::string> Platform{"3"};
    // Game version sent with the login request.
    static inline Setting<int32_t> GameVersion{1};
    // Start-up fetches the online data.
    static inline Setting<bool> NeedOnlineData{true};
    // The platform uses cloud archives.
    static inline Setting<bool> IsArchieve{false};
    // TopOn advert mediation on iOS; empty until the studio sets them.
    static inline Setting<std::string> TopOnId{""};
    static inline Setting<std::string> TopOnKey{""};
    static inline Setting<std::string> TopOnBannerId{""};
    static inline Setting<std::string> TopOnIntersId{""};
    static inline Setting<std::string> TopOnRewardId{""};
};

}  // namespace VeskoSDK
