/*
 * Holds what UI graphics share: a rectangle, the canvas they belong to, a hit test and a fading
 * tint. No per-frame step here advances a fade: CrossFadeColor records the start, target, clock
 * and duration, and tint works out the colour from them whenever it is asked.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// Abstract: described (for IsA and its subclasses' fields); not registered by name.
VESKO_REGISTER(Graphic);

void Graphic::Reflect(TypeBuilder<Graphic>& t) {
    t.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
}

void Graphic::Awake() {
    if (!rectTransform()) gameObject()->AddComponent<RectTransform>();
}

RectTransform* Graphic::rectTransform() const {
    return dynamic_cast<RectTransform*>(transform());
}

// Unlike Canvas::parentCanvas, the search begins at the object itself. Null when no enabled canvas
// is found.
Canvas* Graphic::canvas() const {
    for (Transform* t = transform(); t; t = t->parent())
        for (auto& c : t->gameObject()->components())
            if (c->GetType().IsA(Canvas::StaticType()) && c->isActiveAndEnabled())
                return static_cast<Canvas*>(c.get());
    return nullptr;
}

double Graphic::Now(bool unscaled) const {
    Runtime* rt = Runtime::CurrentOrNull();
    if (!rt) return 0;
    return unscaled ? rt->time().unscaledTime : rt->time().time;
}

Color Graphic::tint() const {
    // A duration of zero or less jumps straight to the target and never reaches the division.
    if (fadeDuration_ <= 0) return tintTo_;
    double t = (Now(fadeUnscaled_) - fadeStart_) / fadeDuration_;
    if (t >= 1) return tintTo_;
    return Color::Lerp(tintFrom_, tintTo_, static_cast<float>(t));
}

void Graphic::CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha) {
    // Read before the fade fields change: a fade begun halfway through another starts from the
    // colour on show, so nothing jumps.
    Color current = tint();
    if (!useAlpha) target.a = current.a;
    tintFrom_ = current;
    tintTo_ = target;
    fadeUnscaled_ = ignoreTimeScale;
    fadeStart_ = Now(ignoreTimeScale);
    fadeDuration_ = duration;
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    // Starts from the target colour, not the current one, so a colour fade in progress still ends
    // at its colour, now over the new duration.
    Color c = tintTo_;
    c.a = alpha;
    CrossFadeColor(c, duration, ignoreTimeScale, true);
}

bool Graphic::Raycast(Vector2 screenPoint) const {
    RectTransform* rt = rectTransform();
    return rt && rt->ContainsScreenPoint(screenPoint);
}

}  // namespace engine
