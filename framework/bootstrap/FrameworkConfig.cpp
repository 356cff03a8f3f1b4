/*
 * Keeps the framework's settings in one struct, held as a singleton of the current runtime, with
 * the member initialisers as defaults. The accessors return references into it, so assigning
 * through one changes what later readers get. A runtime must be current before any of them is
 * called.
 */
#include "framework/bootstrap/FrameworkConfig.h"

#include "engine/core/Runtime.h"

namespace VeskoFramework {
namespace {
// Deployment values: the studio's server stand-in (vesko-server) on this machine.
struct Settings {
    std::string version = "1.0.7";
    int32_t httpTimeout = 5;
    std::string baseUrl = "http://127.0.0.1:8600/";
    std::string dataUrl = "http://127.0.0.1:8600/cdn/";
    engine::Vector2 referenceResolution{1920, 1080};
    int32_t dialogSortingOrder = 99;
    int32_t dialogPlaneDistance = 100;
    // Above the dialogs' 99, so alerts draw on top of dialogs, as higher sorting orders are drawn
    // later.
    int32_t alertSortingOrder = 999;
    int32_t alertPlaneDistance = 100;
    int32_t fmCameraDepth = 10;
    std::string fmLoadingPanelPath = "Prefabs/CW_LoadingPanel";
    std::string fmAlertOKPath;
    std::string gameLanguageImagePath = "Textures/Language/";
    std::string gameLanguageTextPath = "Language/";
    bool useFMCamera = false;
    engine::RenderMode renderMode = engine::RenderMode::ScreenSpaceOverlay;
    int32_t configKey = 0x5A;
};
// The struct belongs to the runtime, so a reference taken from it should not be kept beyond that
// runtime.
Settings& S() {
    return engine::Runtime::Current().Singleton<Settings>();
}
}  // namespace

std::string& FrameworkConfig::Version() {
    return S().version;
}
int32_t& FrameworkConfig::HttpTimeout() {
    return S().httpTimeout;
}
std::string& FrameworkConfig::BaseUrl() {
    return S().baseUrl;
}
std::string& FrameworkConfig::DataUrl() {
    return S().dataUrl;
}
engine::Vector2& FrameworkConfig::ReferenceResolution() {
    return S().referenceResolution;
}
int32_t& FrameworkConfig::DialogSortingOrder() {
    return S().dialogSortingOrder;
}
int32_t& FrameworkConfig::DialogPlaneDistance() {
    return S().dialogPlaneDistance;
}
int32_t& FrameworkConfig::AlertSortingOrder() {
    return S().alertSortingOrder;
}
int32_t& FrameworkConfig::AlertPlaneDistance() {
    return S().alertPlaneDistance;
}
int32_t& FrameworkConfig::FMCameraDepth() {
    return S().fmCameraDepth;
}
std::string& FrameworkConfig::FMLoadingPanelPath() {
    return S().fmLoadingPanelPath;
}
std::string& FrameworkConfig::FMAlertOKPath() {
    return S().fmAlertOKPath;
}
std::string& FrameworkConfig::GameLanguageImagePath() {
    return S().gameLanguageImagePath;
}
std::string& FrameworkConfig::GameLanguageTextPath() {
    return S().gameLanguageTextPath;
}
bool& FrameworkConfig::UseFMCamera() {
    return S().useFMCamera;
}
engine::RenderMode& FrameworkConfig::RenderMode() {
    return S().renderMode;
}
int32_t& FrameworkConfig::ConfigKey() {
    return S().configKey;
}
// Worked out on each call, so it follows a changed resolution. The default 1920 by 1080 gives
// true; a square one gives false, since the comparison is strict.
bool FrameworkConfig::IsLandscape() {
    const engine::Vector2& r = S().referenceResolution;
    return r.x > r.y;
}

}  // namespace VeskoFramework
