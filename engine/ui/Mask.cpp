/*
 * Tells whether a screen point lies within the mask's own rectangle, and exposes its one flag to
 * reflection.
 */
#include "engine/ui/Mask.h"

#include "engine/core/Reflect.h"
#include "engine/ui/RectTransform.h"

namespace engine {

VESKO_REGISTER(Mask);

void Mask::Reflect(TypeBuilder<Mask>& t) {
    t.Field("showMaskGraphic", &Mask::showMaskGraphic);
}

RectTransform* Mask::rectTransform() const {
    return dynamic_cast<RectTransform*>(transform());
}

bool Mask::IsRaycastLocationValid(Vector2 sp) const {
    RectTransform* rt = rectTransform();
    // Without a RectTransform nothing is clipped, so the point counts as inside.
    return !rt || rt->ContainsScreenPoint(sp);
}

}  // namespace engine
