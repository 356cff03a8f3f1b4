#pragma once
// Identity settings of the Huawei quick-game host.
// Each is a process-wide value, reset when a runtime starts; the advert unit identifiers
// and host keys of the platform join with its implementation.

#include <cstdint>
#include <string>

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
};

}  // namespace VeskoSDK
