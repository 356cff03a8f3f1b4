#pragma once
// Identity settings of the QQ mini-game host.
// Each is a process-wide value, reset when a runtime starts; the advert unit identifiers
// and host keys of the platform join with its implementation.

#include <cstdint>
#include <string>

#include "engine/core/ProcessSetting.h"

namespace VeskoSDK {

class VKQQConfig {
public:
    VKQQConfig() = delete;

    template <class T>
    using Setting = engine::ProcessSetting<T>;

    // App identifier (header "umid").
    static inline Setting<std::string> UMID{"8d3a2f6e1c4b9a5073f2e8c6"};
    // Channel (header "channel").
    static inline Setting<std::string> PlatformString{"qq"};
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
