#pragma once
// The framework's settings, each declared once with its default. Each is a process-wide
// value (reset when a runtime starts) that code may change before the part that reads it
// runs: `FrameworkConfig::BaseUrl = "http://10.0.0.2:8600/";`. It is read at the moment of use.

#include <cstdint>
#include <string>

#include "engine/core/MathTypes.h"
#include "engine/core/ProcessSetting.h"
#include "engine/ui/Canvas.h"

namespace VeskoFramework {

class FrameworkConfig {
public:
    FrameworkConfig() = delete;

    template <class T>
    using Setting = engine::ProcessSetting<T>;

    // Written in the framework's start line.
    static inline Setting<std::string> Version{"1.0.7"};
    // Default request time-out of the HTTP client, in seconds.
    static inline Setting<int32_t> HttpTimeout{5};
    // The SDK API base URL; relative request paths are appended to it. Ends with "/".
    // As shipped: the studio's server stand-in (vesko-server) on this machine.
    static inline Setting<std::string> BaseUrl{"http://127.0.0.1:8600/"};
    // The SDK data (CDN) base URL: privacy and terms texts. Ends with "/".
    static inline Setting<std::string> DataUrl{"http://127.0.0.1:8600/cdn/"};
    // The resolution the UI is laid out for. Wider than tall selects the landscape
    // variant of panel templates.
    static inline Setting<engine::Vector2> ReferenceResolution{engine::Vector2{1920, 1080}};
    static inline Setting<int32_t> DialogSortingOrder{99};
    static inline Setting<int32_t> DialogPlaneDistance{100};
    static inline Setting<int32_t> AlertSortingOrder{999};
    static inline Setting<int32_t> AlertPlaneDistance{100};
    // Depth of the framework's UI camera.
    static inline Setting<int32_t> FMCameraDepth{10};
    static inline Setting<std::string> FMLoadingPanelPath{"Prefabs/CW_LoadingPanel"};
    // Confirmation alert template; empty selects the built-in one by orientation.
    static inline Setting<std::string> FMAlertOKPath{""};
    static inline Setting<std::string> GameLanguageImagePath{"Textures/Language/"};
    static inline Setting<std::string> GameLanguageTextPath{"Language/"};
    // The dialog and alert canvases render through the framework's UI camera instead of
    // the scene's main camera.
    static inline Setting<bool> UseFMCamera{false};
    // Render mode of the dialog and alert canvases.
    static inline Setting<engine::RenderMode> RenderMode{engine::RenderMode::ScreenSpaceOverlay};
    // Key of the configuration tables' unscrambling step; its low 8 bits are used.
    static inline Setting<int32_t> ConfigKey{0x5A};

    // Whether the reference resolution is wider than it is tall.
    static bool IsLandscape() {
        const engine::Vector2& r = ReferenceResolution();
        return r.x > r.y;
    }
};

}  // namespace VeskoFramework
