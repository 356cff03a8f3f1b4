#pragma once
// Clips what is below it to its rectangle: children outside it are neither drawn nor
// hit by the pointer. Its own graphic is drawn only with showMaskGraphic.

#include "engine/core/Behaviour.h"
#include "engine/core/MathTypes.h"

namespace engine {

class RectTransform;

class Mask : public Behaviour {
    VESKO_TYPE(Mask, Behaviour)
public:
    static void Reflect(TypeBuilder<Mask>& t);

    bool showMaskGraphic = true;

    RectTransform* rectTransform() const;
    // Whether the screen point is inside the clipping rectangle.
    bool IsRaycastLocationValid(Vector2 screenPoint) const;
};

}  // namespace engine
