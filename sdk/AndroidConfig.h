#pragma once
// Build settings of the Android platform; its channel and device identity come from the
// host application. Each is a process-wide value, reset when a runtime starts.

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
    // Second argument of the host's interstitial calls.
    static inline Setting<float> IntersTop{300.0f};
    // The start-up privacy and real-name steps may run on Android.
    static inline Setting<bool> IsPrivacy{false};
    static inline Setting<bool> IsRealName{false};
    // Access values of the GravityEngine service.
    static inline Setting<std::string> GEAccessToken{""};
    static inline Setting<std::string> GEAppKey{""};
    // The device gallery's camera folder, where saved pictures go.
    static inline Setting<std::string> AlbumDirectory{"/sdcard/DCIM/Camera"};
};

}  // namespace VeskoSDK
