#pragma once
// Settings of the development platform, which are also the defaults of the platform
// base class: the development app's identity and which start-up stages run. Each is a
// process-wide value, reset when a runtime starts.

#include <cstdint>
#include <string>

#include "engine/core/MathTypes.h"
#include "engine/core/ProcessSetting.h"
#include "engine/core/Screen.h"
#include "framework/bootstrap/FrameworkConfig.h"

namespace VeskoSDK {

class VKEditorConfig {
public:
    VKEditorConfig() = delete;

    template <class T>
    using Setting = engine::ProcessSetting<T>;

    // App identifier (header "umid") of the development app: 30 characters.
    static inline Setting<std::string> UMID{"vesko_dev_app_0000000000000001"};
    // Open id of the simulated user: 28 characters.
    static inline Setting<std::string> OpenId{"vesko_dev_user_0000000000001"};
    // Channel (header "channel").
    static inline Setting<std::string> PlatformString{"wx"};
    // Game version sent with the login request.
    static inline Setting<int32_t> GameVersion{1};
    // Start-up may go on without the online data.
    static inline Setting<bool> IsEnterGameNoData{true};
    // Platform number (header "platform").
    static inline Setting<std::string> Platform{"1"};
    // Start-up fetches the online data.
    static inline Setting<bool> NeedOnlineData{true};
    // The development platform shows the privacy step.
    static inline Setting<bool> IsPrivacy{false};
    // The development platform uses cloud archives.
    static inline Setting<bool> IsArchive{false};
    // Simulated banner: x 0, y 0, the screen width when the setting is first used, height 300.
    static inline Setting<engine::Rect> BannerStyle{
        engine::ComputedDefault, [] {
            return engine::Rect{0, 0, static_cast<float>(engine::Screen::width()), 300};
        }};
    // Avatar of simulated users, on the SDK data server.
    static inline Setting<std::string> AvatarUrl{
        engine::ComputedDefault,
        [] { return VeskoFramework::FrameworkConfig::DataUrl() + "vesko/avatar/test_avatar.png"; }};
};

}  // namespace VeskoSDK
