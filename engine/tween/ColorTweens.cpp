/*
 * Builds tweens that read and write a colour through a ColorTarget, after throwing
 * std::invalid_argument for a null one.
 */
#include "engine/tween/ColorTweens.h"

#include <stdexcept>

#include "engine/tween/Tweens.h"

namespace engine {

namespace {
ColorTarget* Checked(ColorTarget* target, const char* op) {
    if (!target) throw std::invalid_argument(std::string(op) + ": the colour target is null");
    return target;
}
}  // namespace

Tweener DOColor(ColorTarget* target, Color end, float duration) {
    Checked(target, "DOColor");
    // The cross-cast finds the Object behind the interface and gives null when the target is not
    // one.
    return Tweens::To<Color>(
        dynamic_cast<const Object*>(target), [target] { return target->GetColor(); },
        [target](Color c) { target->SetColor(c); }, end, duration);
}

Tweener DOFade(ColorTarget* target, float endAlpha, float duration) {
    Checked(target, "DOFade");
    return Tweens::To<float>(
        dynamic_cast<const Object*>(target), [target] { return target->GetColor().a; },
        [target](float a) {
            // SetColor takes a whole colour, so the current one is read at each step and only its
            // alpha replaced.
            Color c = target->GetColor();
            c.a = a;
            target->SetColor(c);
        },
        endAlpha, duration);
}

}  // namespace engine
