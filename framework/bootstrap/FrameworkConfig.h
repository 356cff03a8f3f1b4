#pragma once
// The framework's settings, with their defaults. Each is a process-wide value that code
// may change before the part that reads it runs; it is read at the moment of use.

#include <cstdint>
#include <string>

#include "engine/core/MathTypes.h"
#include "engine/ui/Canvas.h"

namespace VeskoFramework {

class FrameworkConfig {
public:
    FrameworkConfig() = delete;

    // Written in the framework's start line. "1.0.7".
    static std::string& Version();
    // Default request time-out of the HTTP client, in seconds. 5.
    static int32_t& HttpTimeout();
    // The SDK API base URL; relative request paths are appended to it. Ends with "/".
    static std::string& BaseUrl();
    // The SDK data (CDN) base URL: privacy and terms texts. Ends with "/".
    static std::string& DataUrl();
    // The resolution the UI is laid out for, (1920, 1080). Wider than tall selects the
    // landscape variant of panel templates.
    static engine::Vector2& ReferenceResolution();
    static int32_t& DialogSortingOrder();   // 99
    static int32_t& DialogPlaneDistance();  // 100
    static int32_t& AlertSortingOrder();    // 999
    static int32_t& AlertPlaneDistance();   // 100
    // Depth of the framework's UI camera. 10.
    static int32_t& FMCameraDepth();
    static std::string& FMLoadingPanelPath();  // "Prefabs/CW_LoadingPanel"
    // Confirmation alert template; empty selects the built-in one by orientation.
    static std::string& FMAlertOKPath();
    static std::string& GameLanguageImagePath();  // "Textures/Language/"
    static std::string& GameLanguageTextPath();   // "Language/"
    // The dialog and alert canvases render through the framework's UI camera instead of
    // the scene's main camera. false.
    static bool& UseFMCamera();
    // Render mode of the dialog and alert canvases. Screen-space overlay.
    static engine::RenderMode& RenderMode();
    // Key of the configuration tables' unscrambling step; its low 8 bits are used.
    static int32_t& ConfigKey();

    // Whether the reference resolution is wider than it is tall.
    static bool IsLandscape();
};

}  // namespace VeskoFramework
