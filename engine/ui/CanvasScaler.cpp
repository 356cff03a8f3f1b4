/*
 * Works out how many screen pixels a canvas unit covers and hands the result to the canvas on the
 * same object. Refresh reads the screen size and density, ComputeScaleFactor turns them into a
 * factor using the settings, and Canvas::SetScaleFactor then refits the rectangle if the factor
 * changed.
 */
#include "engine/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"

namespace engine {

VESKO_REGISTER(CanvasScaler);

void CanvasScaler::Reflect(TypeBuilder<CanvasScaler>& t) {
    t.Field("uiScaleMode", &CanvasScaler::uiScaleMode)
        .Field("scaleFactor", &CanvasScaler::scaleFactor)
        .Field("referenceResolution", &CanvasScaler::referenceResolution)
        .Field("screenMatchMode", &CanvasScaler::screenMatchMode)
        .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
        .Field("referencePixelsPerUnit", &CanvasScaler::referencePixelsPerUnit)
        .Field("physicalUnit", &CanvasScaler::physicalUnit)
        .Field("fallbackScreenDPI", &CanvasScaler::fallbackScreenDPI)
        .Field("defaultSpriteDPI", &CanvasScaler::defaultSpriteDPI);
}

float CanvasScaler::ComputeScaleFactor(int w, int h, float dpi) const {
    switch (uiScaleMode) {
        case ScaleMode::ConstantPixelSize:
            return scaleFactor;
        case ScaleMode::ScaleWithScreenSize: {
            // Keeps zero and negative sizes out of the divisions and log2 below; such input leaves
            // the scale at 1.
            if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || w <= 0 || h <= 0) return 1;
            float sx = w / referenceResolution.x, sy = h / referenceResolution.y;
            switch (screenMatchMode) {
                case ScreenMatchMode::MatchWidthOrHeight: {
                    // Blending in log space makes 0.5 treat doubling the width and halving
                    // the height as cancelling out.
                    float m = std::clamp(matchWidthOrHeight, 0.f, 1.f);
                    float logW = std::log2(sx), logH = std::log2(sy);
                    // At 1600x600 against 800x600, sx is 2 and sy is 1: a match of 0 gives 2, 1
                    // gives 1, and 0.5 gives 2^0.5, about 1.41.
                    return std::exp2(logW + (logH - logW) * m);
                }
                case ScreenMatchMode::Expand:
                    // The smaller ratio leaves the canvas at least as large as the reference on
                    // both axes: 1600x600 against 800x600 gives 1 and a 1600x600 canvas.
                    return std::min(sx, sy);
                case ScreenMatchMode::Shrink:
                    // The larger ratio keeps the canvas within the reference: the same screen
                    // gives 2 and an 800x300 canvas.
                    return std::max(sx, sy);
            }
            return 1;
        }
        case ScaleMode::ConstantPhysicalSize: {
            float d = dpi > 0 ? dpi : fallbackScreenDPI;
            float target = 1;
            switch (physicalUnit) {
                case Unit::Centimeters:
                    target = 2.54f;
                    break;
                case Unit::Millimeters:
                    target = 25.4f;
                    break;
                case Unit::Inches:
                    target = 1;
                    break;
                case Unit::Points:
                    target = 72;
                    break;
                case Unit::Picas:
                    target = 6;
                    break;
            }
            // The target is units per inch, so this is pixels per unit: 96 dots per inch with
            // points gives 96 / 72, about 1.33.
            return d / target;
        }
    }
    return 1;
}

void CanvasScaler::Refresh() {
    if (!isActiveAndEnabled()) return;
    auto* canvas = GetComponent<Canvas>();
    if (!canvas || !canvas->isActiveAndEnabled() || !canvas->isRootCanvas() || !canvas->isScreenSpace())
        return;
    float s = ComputeScaleFactor(Screen::width(), Screen::height(), Screen::dpi());
    canvas->SetScaleFactor(s);
    canvas->referencePixelsPerUnit = referencePixelsPerUnit;
}

void CanvasScaler::OnEnable() {
    Refresh();
}

}  // namespace engine
