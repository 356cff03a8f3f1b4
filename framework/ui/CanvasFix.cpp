/*
 * Sets up a canvas scaler against the framework's reference resolution. Awake, OnEnable and Start
 * each compare _fixLifeCycle with their own moment, so only one of them calls Fix for a given
 * setting. Fix takes its match value from MatchFor and can also be called directly.
 */
#include "framework/ui/CanvasFix.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Screen.h"
#include "engine/ui/CanvasScaler.h"
#include "framework/bootstrap/FrameworkConfig.h"

namespace VeskoFramework {

VESKO_REGISTER(CanvasFix);

void CanvasFix::Reflect(engine::TypeBuilder<CanvasFix>& t) {
    t.Field("_fixLifeCycle", &CanvasFix::_fixLifeCycle).Method("Fix", &CanvasFix::Fix);
}

float CanvasFix::MatchFor(int screenWidth, int screenHeight) {
    // Ordering the sides first gives portrait and landscape the same result.
    const int longSide = std::max(screenWidth, screenHeight);
    const int shortSide = std::min(screenWidth, screenHeight);
    // Guards the division below; a screen without a size yet matches the width.
    if (shortSide <= 0) return 0;
    const float r = static_cast<float>(longSide) / static_cast<float>(shortSide);
    // 2048 x 1536 gives about 1.33, so 1; 1920 x 1080 gives about 1.78, so 0.
    return r < 1.7f ? 1.f : 0.f;
}

engine::CanvasScaler* CanvasFix::canvasScaler() const {
    return _canvasScaler;
}

void CanvasFix::Fix() {
    engine::CanvasScaler* scaler = GetComponent<engine::CanvasScaler>();
    if (!scaler) scaler = gameObject()->AddComponent<engine::CanvasScaler>();
    _canvasScaler = scaler;
    scaler->uiScaleMode = engine::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = FrameworkConfig::ReferenceResolution();
    scaler->screenMatchMode = engine::CanvasScaler::ScreenMatchMode::MatchWidthOrHeight;
    scaler->matchWidthOrHeight = MatchFor(engine::Screen::width(), engine::Screen::height());
    scaler->Refresh();
}

void CanvasFix::Awake() {
    if (_fixLifeCycle == FixLifeCycle::WhenCreated) Fix();
}

void CanvasFix::OnEnable() {
    if (_fixLifeCycle == FixLifeCycle::WhenEnabled) Fix();
}

void CanvasFix::Start() {
    if (_fixLifeCycle == FixLifeCycle::FirstFrame) Fix();
}

}  // namespace VeskoFramework
