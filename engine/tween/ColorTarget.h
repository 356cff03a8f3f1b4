#pragma once
// Something with one colour that tweens and animation clips can drive: UI graphics
// (images, labels), world-space text. Implemented next to Component by the drawing
// components, found on an object with GetComponent<ColorTarget>().

#include "engine/core/MathTypes.h"

namespace engine {

class ColorTarget {
public:
    virtual ~ColorTarget() = default;
    virtual Color GetColor() const = 0;
    virtual void SetColor(Color color) = 0;
};

}  // namespace engine
