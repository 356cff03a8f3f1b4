#pragma once
// Sets the scale factor of the root canvas on its object from the screen: a constant
// factor, a blend between fitting the reference resolution's width and its height, or
// a physical size from the screen's dots per inch.

#include "engine/core/Behaviour.h"
#include "engine/core/EnumNames.h"
#include "engine/core/MathTypes.h"

namespace engine {

class CanvasScaler : public Behaviour {
    VESKO_TYPE(CanvasScaler, Behaviour)
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };
    VESKO_NESTED_ENUM(ScaleMode, ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize)
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };
    VESKO_NESTED_ENUM(ScreenMatchMode, MatchWidthOrHeight, Expand, Shrink)
    enum class Unit { Centimeters, Millimeters, Inches, Points, Picas };
    VESKO_NESTED_ENUM(Unit, Centimeters, Millimeters, Inches, Points, Picas)

    static void Reflect(TypeBuilder<CanvasScaler>& t);

    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1;
    Vector2 referenceResolution{800, 600};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    // 0 fits the width, 1 the height; in between blends them on a logarithmic scale.
    float matchWidthOrHeight = 0;
    float referencePixelsPerUnit = 100;
    Unit physicalUnit = Unit::Points;
    float fallbackScreenDPI = 96;
    float defaultSpriteDPI = 96;

    // The factor for a screen of this size (and dots per inch).
    float ComputeScaleFactor(int screenWidth, int screenHeight, float dpi) const;
    // Applies the factor to the canvas now.
    void Refresh();

    void OnEnable() override;
};

}  // namespace engine
