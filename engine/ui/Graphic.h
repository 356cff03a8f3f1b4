#pragma once
// Base of the visible UI elements (images, labels): a colour, whether the pointer hits
// it, and the tint that selectable controls cross-fade on it. The drawn colour is
// color * tint * the alpha of the canvas groups above it.

#include "engine/core/Behaviour.h"
#include "engine/core/MathTypes.h"

namespace engine {

class Canvas;
class RectTransform;

class Graphic : public Behaviour {
    VESKO_TYPE(Graphic, Behaviour)
public:
    static void Reflect(TypeBuilder<Graphic>& t);

    Color color = Color::white();
    bool raycastTarget = true;

    RectTransform* rectTransform() const;
    // The nearest enabled canvas above (or on) this object.
    Canvas* canvas() const;

    // The renderer-side multiplier, fading over `duration` seconds (0: at once).
    Color tint() const;
    void CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha = true);
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
    void SetTint(Color c) { CrossFadeColor(c, 0, true); }

    // Whether the pointer at this screen point hits the graphic (its rectangle by default).
    virtual bool Raycast(Vector2 screenPoint) const;
    // Sizes the rectangle to the content's own size, where the content has one.
    virtual void SetNativeSize() {}
    virtual float preferredWidth() const { return 0; }
    virtual float preferredHeight() const { return 0; }

    void Awake() override;

private:
    double Now(bool unscaled) const;

    Color tintFrom_ = Color::white();
    Color tintTo_ = Color::white();
    double fadeStart_ = 0;
    float fadeDuration_ = 0;
    bool fadeUnscaled_ = true;
};

}  // namespace engine
