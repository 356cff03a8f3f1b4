#pragma once
// Identity settings of the TouTiao mini-game host.
// Each is a process-wide value, reset when a runtime starts; the advert unit identifiers
// and host keys of the platform join with its implementation.

#include <cstdint>
#include <string>

#include "engine/core/ProcessSetting.h"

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
};

}  // namespace VeskoSDK
