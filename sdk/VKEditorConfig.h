#pragma once
// Settings of the development platform, which are also the defaults of the platform
// base class: the development app's identity and which start-up stages run.

#include <cstdint>
#include <string>

#include "engine/core/MathTypes.h"

namespace VeskoSDK {

class VKEditorConfig {
public:
    VKEditorConfig() = delete;

    // App identifier (header "umid"): the development app's 30 characters.
    static std::string& UMID();
    // Open id of the simulated user: 28 characters.
    static std::string& OpenId();
    // Channel (header "channel"). "wx".
    static std::string& PlatformString();
    // Game version sent with the login request. 1.
    static int32_t& GameVersion();
    // Start-up may go on without the online data. true.
    static bool& IsEnterGameNoData();
    // Platform number (header "platform"). "1".
    static std::string& Platform();
    // Start-up fetches the online data. true.
    static bool& NeedOnlineData();
    // The development platform shows the privacy step. false.
    static bool& IsPrivacy();
    // The development platform uses cloud archives. false.
    static bool& IsArchive();
    // Simulated banner: x 0, y 0, the screen width when the settings are first used, height 300.
    static engine::Rect& BannerStyle();
    // Avatar of simulated users, on the SDK data server.
    static std::string& AvatarUrl();
};

}  // namespace VeskoSDK
