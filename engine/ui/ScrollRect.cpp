/*
 * Scrolls a content rectangle within a view by moving the content's position. OnBeginDrag records
 * where pointer and content start, OnDrag places the content relative to that, and LateUpdate
 * handles the spring back to the edge, inertia and clamping, measures the drag velocity and
 * reports changes through onValueChanged. They share viewBounds_ and contentBounds_, both in the
 * view's local space, and UpdateBounds has to refresh these before CalculateOffset or
 * UpdatePrevData reads them.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Reflect.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"

namespace engine {

VESKO_REGISTER(ScrollRect);

void ScrollRect::Reflect(TypeBuilder<ScrollRect>& t) {
    t.Field("content", &ScrollRect::content)
        .Field("viewport", &ScrollRect::viewport)
        .Field("horizontal", &ScrollRect::horizontal)
        .Field("vertical", &ScrollRect::vertical)
        .Field("movementType", &ScrollRect::movementType)
        .Field("elasticity", &ScrollRect::elasticity)
        .Field("inertia", &ScrollRect::inertia)
        .Field("decelerationRate", &ScrollRect::decelerationRate)
        .Field("scrollSensitivity", &ScrollRect::scrollSensitivity)
        .Field("onValueChanged", &ScrollRect::onValueChanged)
        .Property("normalizedPosition", &ScrollRect::normalizedPosition, &ScrollRect::SetNormalizedPosition)
        .Method("StopMovement", &ScrollRect::StopMovement);
}

namespace {
float& At(Vector2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}
float At(const Vector2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}

// How far a drag past the edge moves the content: less and less the further it goes.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    // The result approaches the view size without reaching it: in a view of 100, a pull of 100
    // past the edge shows as 1 - 1 / 1.55 of it, about 35.
    return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize *
           (overStretching < 0 ? -1.f : 1.f);
}

// A critically damped spring towards `target`.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // The lower limit keeps the division below finite when the elasticity is zero.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2 / smoothTime;
    float x = omega * dt;
    float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTo = target;
    target = current - change;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // The step has reached or passed the target, so it ends there with no velocity left instead of
    // swinging over.
    if ((originalTo - current > 0) == (out > originalTo)) {
        out = originalTo;
        velocity = dt > 0 ? (out - originalTo) / dt : 0;
    }
    return out;
}
}  // namespace

// Without an assigned viewport the scroll rect's own rectangle is the view; the result is null if
// it has none.
RectTransform* ScrollRect::viewRect() const {
    if (RectTransform* v = viewport.get()) return v;
    return dynamic_cast<RectTransform*>(transform());
}

void ScrollRect::UpdateBounds() const {
    RectTransform* view = viewRect();
    RectTransform* c = content.get();
    // Both are reset first, so no bounds from an earlier view or content survive the early
    // returns.
    viewBounds_ = {};
    contentBounds_ = {};
    if (!view) return;
    Rect vr = view->rect();
    viewBounds_ = {{vr.xMin(), vr.yMin()}, {vr.xMax(), vr.yMax()}};
    if (!c) return;
    Vector3 corners[4];
    // Going through world space puts content with its own scale or rotation into the same units as
    // the view.
    c->GetWorldCorners(corners);
    Vector2 lo{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    // The range starts inverted, so the first corner replaces both ends.
    Vector2 hi{-lo.x, -lo.y};
    for (auto& w : corners) {
        Vector3 l = view->InverseTransformPoint(w);
        lo = {std::min(lo.x, l.x), std::min(lo.y, l.y)};
        hi = {std::max(hi.x, l.x), std::max(hi.y, l.y)};
    }
    // Content smaller than the view is placed in it by its pivot.
    Vector2 size = hi - lo, vsize = viewBounds_.size();
    for (int a = 0; a < 2; ++a) {
        float excess = At(vsize, a) - At(size, a);
        if (excess > 0) {
            float pivot = a == 0 ? c->pivot().x : c->pivot().y;
            // The bounds are padded to the view's size. For content 60 high in a view of 100 with
            // pivot 1, all 40 go below it, so its top is held to the view's top.
            At(lo, a) -= excess * pivot;
            At(hi, a) += excess * (1 - pivot);
        }
    }
    contentBounds_ = {lo, hi};
}

// Returns the correction that brings the content back to the view's edge after a move by delta,
// zero where it still covers the view. With the view at 0 to 100 and content at 0 to 300, a move
// of 20 to the right opens a gap on the left and yields -20. Gaps up to 0.001 are ignored as
// rounding.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset;
    if (movementType == MovementType::Unrestricted) return offset;
    Vector2 lo = contentBounds_.min, hi = contentBounds_.max;
    if (horizontal) {
        lo.x += delta.x;
        hi.x += delta.x;
        float maxOffset = viewBounds_.max.x - hi.x, minOffset = viewBounds_.min.x - lo.x;
        if (minOffset < -0.001f)
            offset.x = minOffset;
        else if (maxOffset > 0.001f)
            offset.x = maxOffset;
    }
    if (vertical) {
        lo.y += delta.y;
        hi.y += delta.y;
        float maxOffset = viewBounds_.max.y - hi.y, minOffset = viewBounds_.min.y - lo.y;
        // Vertical lists keep their top edge: the top wins over the bottom.
        if (maxOffset > 0.001f)
            offset.y = maxOffset;
        else if (minOffset < -0.001f)
            offset.y = minOffset;
    }
    return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vector2 p) {
    RectTransform* c = content.get();
    if (!c) return;
    Vector2 cur = c->anchoredPosition();
    // An axis that does not scroll keeps its present position whatever the caller computed.
    if (!horizontal) p.x = cur.x;
    if (!vertical) p.y = cur.y;
    if (p != cur) {
        c->SetAnchoredPosition(p);
        // The content has moved, so the cached bounds are out of date for whoever reads them next.
        UpdateBounds();
    }
}

// Zero means the left edges meet, one the right edges. A view at 0 to 100 over content at -50 to
// 250 gives 50 / 200 = 0.25.
float ScrollRect::horizontalNormalizedPosition() const {
    UpdateBounds();
    float cs = contentBounds_.size().x, vs = viewBounds_.size().x;
    // With nothing to scroll the division below would be by zero or less, so the answer is one of
    // the two ends.
    if (cs <= vs || Mathf::Approximately(cs, vs)) return viewBounds_.min.x > contentBounds_.min.x ? 1.f : 0.f;
    return (viewBounds_.min.x - contentBounds_.min.x) / (cs - vs);
}

// Same measure as the horizontal one, from the bottom up: zero shows the bottom of the content,
// one the top.
float ScrollRect::verticalNormalizedPosition() const {
    UpdateBounds();
    float cs = contentBounds_.size().y, vs = viewBounds_.size().y;
    if (cs <= vs || Mathf::Approximately(cs, vs)) return viewBounds_.min.y > contentBounds_.min.y ? 1.f : 0.f;
    return (viewBounds_.min.y - contentBounds_.min.y) / (cs - vs);
}

void ScrollRect::SetNormalizedPosition(Vector2 v) {
    SetNormalizedPosition(v.x, 0);
    SetNormalizedPosition(v.y, 1);
}

void ScrollRect::SetNormalizedPosition(float value, int axis) {
    RectTransform* c = content.get();
    if (!c) return;
    UpdateBounds();
    // The length that does not fit in the view. With 300 in a view of 100 starting at 0, a value
    // of 0.25 puts the content's lower edge at 0 - 0.25 * 200 = -50.
    float hidden = At(contentBounds_.size(), axis) - At(viewBounds_.size(), axis);
    float minPos = At(viewBounds_.min, axis) - value * hidden;
    Vector3 lp = c->localPosition();
    float current = axis == 0 ? lp.x : lp.y;
    float target = current + minPos - At(contentBounds_.min, axis);
    if (std::fabs(current - target) > 0.01f) {
        (axis == 0 ? lp.x : lp.y) = target;
        // The content's OnTransformChanged carries this move over into its anchored position.
        c->SetLocalPosition(lp);
        // Leftover inertia would carry the content away from the position just set.
        At(velocity_, axis) = 0;
        UpdateBounds();
    }
}

// Stops movement still under way before a drag has begun.
void ScrollRect::OnInitializePotentialDrag(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    velocity_ = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left || !isActiveAndEnabled() || !content) return;
    RectTransform* view = viewRect();
    if (!view || !view->ScreenPointToLocal(e.position, pointerStartLocal_)) return;
    UpdateBounds();
    contentStartPosition_ = content->anchoredPosition();
    // Set last, so a drag whose start was refused here is ignored by OnDrag as well.
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!dragging_ || e.button != PointerEventData::InputButton::Left || !isActiveAndEnabled() || !content)
        return;
    Vector2 local;
    RectTransform* view = viewRect();
    if (!view || !view->ScreenPointToLocal(e.position, local)) return;
    UpdateBounds();
    // Measured from the start of the drag rather than summed step by step, so errors do not add up
    // and the content meets the pointer again after being held at an edge.
    Vector2 pos = contentStartPosition_ + (local - pointerStartLocal_);
    Vector2 offset = CalculateOffset(pos - content->anchoredPosition());
    pos += offset;
    if (movementType == MovementType::Elastic) {
        // The offset has already put the content at the edge; this gives back the damped part of
        // the overshoot. An offset of -100 in a view of 100 leaves it about 35 past the edge.
        if (offset.x != 0) pos.x -= RubberDelta(offset.x, viewBounds_.size().x);
        if (offset.y != 0) pos.y -= RubberDelta(offset.y, viewBounds_.size().y);
    }
    SetContentAnchoredPosition(pos);
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    // The velocity is kept, and LateUpdate carries the content on with it.
    dragging_ = false;
}

void ScrollRect::OnEnable() {
    // The first LateUpdate after enabling then records the state without reporting a change.
    hasPrev_ = false;
}

void ScrollRect::OnDisable() {
    dragging_ = false;
    velocity_ = {};
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content.get();
    if (!c) return;
    UpdateBounds();
    float dt = Time::unscaledDeltaTime();
    Vector2 offset = CalculateOffset({});
    // Content at rest within its edges needs no work, and during a drag OnDrag alone sets the
    // position.
    if (!dragging_ && dt > 0 && (offset != Vector2{} || velocity_ != Vector2{})) {
        Vector2 pos = c->anchoredPosition();
        for (int a = 0; a < 2; ++a) {
            if (movementType == MovementType::Elastic && At(offset, a) != 0) {
                float speed = At(velocity_, a);
                // The spring aims at the present position plus the correction, which is the edge
                // itself.
                At(pos, a) = SmoothDamp(At(c->anchoredPosition(), a),
                                        At(c->anchoredPosition(), a) + At(offset, a), speed, elasticity, dt);
                if (std::fabs(speed) < 1) speed = 0;
                At(velocity_, a) = speed;
            } else if (inertia) {
                // The rate is the share of velocity left after one second, whatever the frame
                // rate: 0.25 leaves half after half a second.
                At(velocity_, a) *= std::pow(decelerationRate, dt);
                // The decay never quite reaches zero, so slow remains are cut off to let the
                // movement end.
                if (std::fabs(At(velocity_, a)) < 1) At(velocity_, a) = 0;
                At(pos, a) += At(velocity_, a) * dt;
            } else {
                At(velocity_, a) = 0;
            }
        }
        // Inertia may have carried the new position past an edge, so it is corrected before being
        // applied.
        if (movementType == MovementType::Clamped) {
            offset = CalculateOffset(pos - c->anchoredPosition());
            pos += offset;
        }
        SetContentAnchoredPosition(pos);
    }
    if (dragging_ && inertia && dt > 0) {
        // prevPosition_ dates from an earlier LateUpdate, so this is the speed of the drag.
        // Blending evens out jerky input: a frame of 0.02 seconds takes over 20 percent of the
        // difference, one of 0.1 or more all of it.
        Vector2 fresh = (c->anchoredPosition() - prevPosition_) / dt;
        velocity_ = velocity_ + (fresh - velocity_) * std::min(1.f, dt * 10);
    }
    if (!hasPrev_ || viewBounds_ != prevViewBounds_ || contentBounds_ != prevContentBounds_ ||
        c->anchoredPosition() != prevPosition_) {
        bool first = !hasPrev_;
        // The state is stored before the handlers run, so content moved by a handler differs from
        // it and is noticed in the next LateUpdate.
        UpdatePrevData();
        if (!first) onValueChanged.Invoke(normalizedPosition());
    }
}

void ScrollRect::UpdatePrevData() {
    prevPosition_ = content ? content->anchoredPosition() : Vector2{};
    prevViewBounds_ = viewBounds_;
    prevContentBounds_ = contentBounds_;
    hasPrev_ = true;
}

}  // namespace engine
