#pragma once
// Settings of the QQ mini-game host.
// Each is a process-wide value, reset when a runtime starts. In an Android build these
// hosts' features answer that they are not available; the settings keep shared code alike.

#include <cstdint>
#include <string>

#include "engine/core/MathTypes.h"
#include "engine/core/ProcessSetting.h"
#include "engine/core/Screen.h"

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
    // Advert unit identifiers.
    static inline Setting<std::string> BannerId{"qq_banner_8e2c5a1f"};
    static inline Setting<std::string> RewardId{"qq_reward_3b7f0d6c"};
    static inline Setting<std::string> IntersId{"qq_inters_9a4e1c7b"};
    // Host app identifier.
    static inline Setting<std::string> AppID{""};
    // Banner: x 0, y 0, the screen width when the setting is first used, height 100.
    static inline Setting<engine::Rect> BannerStyle{
        engine::ComputedDefault, [] {
            return engine::Rect{0, 0, static_cast<float>(engine::Screen::width()), 100};
        }};
};

}  // namespace VeskoSDK
