/*
 * Keeps a canvas registered with UISystem while enabled and, for a root in a screen-space mode,
 * sizes its rectangle to the screen. Canvases find each other by walking up the transform parents
 * on each call, with nothing cached, so reparenting or disabling one takes effect at once.
 * FitToScreen runs on enabling and on a scale change; it stores the size, scale and mode it last
 * applied and skips the work while they still match.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Screen.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace engine {

VESKO_REGISTER(Canvas);

void Canvas::Reflect(TypeBuilder<Canvas>& t) {
    t.Field("renderMode", &Canvas::renderMode)
        .Field("overrideSorting", &Canvas::overrideSorting)
        .Field("sortingOrder", &Canvas::sortingOrder)
        .Field("planeDistance", &Canvas::planeDistance)
        .Field("referencePixelsPerUnit", &Canvas::referencePixelsPerUnit)
        .Field("pixelPerfect", &Canvas::pixelPerfect)
        .Field("worldCamera", &Canvas::worldCamera)
        .Property("scaleFactor", &Canvas::scaleFactor, &Canvas::SetScaleFactor);
}

Component* Canvas::GetWorldCamera() const {
    Object* o = worldCamera.get();
    if (!o) return nullptr;
    if (auto* c = dynamic_cast<Component*>(o)) return c;
    if (auto* go = dynamic_cast<GameObject*>(o)) return go->GetComponent("Camera");
    return nullptr;
}

void Canvas::SetScaleFactor(float value) {
    // Written as a negation so that NaN, which fails every such comparison, also becomes 1;
    // FitToScreen divides by this value.
    if (!(value > 0)) value = 1;
    if (value == scaleFactor_) return;
    scaleFactor_ = value;
    if (isActiveAndEnabled() && isRootCanvas()) FitToScreen(Screen::width(), Screen::height(), false);
}

Canvas* Canvas::parentCanvas() const {
    for (Transform* t = transform()->parent(); t; t = t->parent())
        for (auto& c : t->gameObject()->components())
            if (c->GetType().IsA(Canvas::StaticType()) && c->isActiveAndEnabled())
                return static_cast<Canvas*>(c.get());
    return nullptr;
}

bool Canvas::isRootCanvas() const {
    return parentCanvas() == nullptr;
}

Canvas* Canvas::rootCanvas() const {
    const Canvas* c = this;
    while (Canvas* p = c->parentCanvas()) c = p;
    return const_cast<Canvas*>(c);
}

int Canvas::effectiveSortingOrder() const {
    const Canvas* c = this;
    // Climbs to the first canvas that overrides sorting or has no parent. A child without an
    // override under a root of order 5 sorts at 5, whatever its own sortingOrder.
    while (!c->overrideSorting) {
        Canvas* p = c->parentCanvas();
        if (!p) break;
        c = p;
    }
    return c->sortingOrder;
}

RectTransform* Canvas::rectTransform() const {
    return dynamic_cast<RectTransform*>(transform());
}

void Canvas::Awake() {
    // A canvas lays out on a rectangle transform; give the object one as the engine would.
    if (!rectTransform()) gameObject()->AddComponent<RectTransform>();
}

void Canvas::OnEnable() {
    UISystem::Get().Register(this);
    if (isRootCanvas()) FitToScreen(Screen::width(), Screen::height(), true);
}

void Canvas::OnDisable() {
    if (auto* ui = UISystem::Find()) ui->Unregister(this);
    // No screen has this width, so the next fit cannot be skipped as unchanged.
    fittedWidth_ = -1;
}

void Canvas::OnDestroy() {
    if (auto* ui = UISystem::Find()) ui->Unregister(this);
}

void Canvas::FitToScreen(int w, int h, bool force) {
    if (renderMode == RenderMode::WorldSpace) {
        // Recording the mode makes a later switch back to screen space count as a change and
        // refit, even at the same screen size.
        fittedMode_ = renderMode;
        return;
    }
    if (!force && w == fittedWidth_ && h == fittedHeight_ && scaleFactor_ == fittedScale_ &&
        renderMode == fittedMode_)
        return;
    RectTransform* rt = rectTransform();
    if (!rt) return;
    fittedWidth_ = w;
    fittedHeight_ = h;
    fittedScale_ = scaleFactor_;
    fittedMode_ = renderMode;
    float s = scaleFactor_;
    // At 1600x1200 and scale 2 the rectangle is 800x600 units, scaled by 2 and centred on (800,
    // 600).
    Vector2 size{w / s, h / s};
    Vector2 centre{w * 0.5f, h * 0.5f};
    rt->SetLocalRotation(Quaternion::identity());
    rt->SetLocalScale({s, s, s});
    // The canvas's world is the screen: a pixel per world unit, origin at the lower left.
    if (rt->parent()) {
        rt->SetLayout({0, 0}, {0, 0}, {0.5f, 0.5f}, rt->anchoredPosition(), size);
        // World placement comes after SetLayout, so it overrides the offset that the parent's
        // position would give.
        rt->SetPosition({centre.x, centre.y, 0});
        rt->SetRotation(Quaternion::identity());
    } else {
        rt->SetLayout({0, 0}, {0, 0}, {0.5f, 0.5f}, centre, size);
    }
}

void Canvas::ForceUpdateCanvases() {
    UISystem::Get().RefreshCanvases(true);
}

}  // namespace engine
