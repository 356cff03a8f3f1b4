#pragma once
// Identity settings of the Android platform; its channel comes from the host application.
// Each is a process-wide value, reset when a runtime starts; the advert unit identifiers
// and host keys of the platform join with its implementation.

#include <cstdint>
#include <string>

#include "engine/core/ProcessSetting.h"

namespace VeskoSDK {

class AndroidConfig {
public:
    AndroidConfig() = delete;

    template <class T>
    using Setting = engine::ProcessSetting<T>;

    // App identifier (header "umid").
    static inline Setting<std::string> UMID{"5f3a9c21e8d47b06a1c2e390"};
    // Platform number (header "platform").
    static inline Setting<std::string> Platform{"2"};
    // Game version sent with the login request.
    static inline Setting<int32_t> GameVersion{1};
};

}  // namespace VeskoSDK
