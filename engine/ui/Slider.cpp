/*
 * Keeps a number within a range and maps it to and from a position along a track. A left press or
 * drag becomes a share of the track in UpdateDrag, then passes through SetNormalizedValue and
 * SetValue to Set, which clamps, stores, redraws and finally notifies. UpdateVisuals goes the
 * other way, from the normalised value to the anchors of the fill and the handle.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine {

VESKO_REGISTER(Slider);

void Slider::Reflect(TypeBuilder<Slider>& t) {
    t.Field("fillRect", &Slider::fillRect)
        .Field("handleRect", &Slider::handleRect)
        .Field("direction", &Slider::direction)
        .Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("wholeNumbers", &Slider::wholeNumbers)
        .Field("value", &Slider::value_)
        .Field("onValueChanged", &Slider::onValueChanged)
        .Method("SetValue", &Slider::SetValue);
}

// The limits may be given in either order, but std::clamp needs the lower one first. NaN is
// replaced beforehand, since it would pass through the clamp.
float Slider::ClampValue(float v) const {
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (std::isnan(v)) v = lo;
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

// A reversed range works too: from 10 to 0, the value 8 gives (8 - 10) / (0 - 10) = 0.2. Equal
// limits return 0 to avoid dividing by zero.
float Slider::normalizedValue() const {
    if (maxValue == minValue) return 0;
    return std::clamp((value() - minValue) / (maxValue - minValue), 0.f, 1.f);
}

void Slider::SetNormalizedValue(float v) {
    SetValue(minValue + (maxValue - minValue) * std::clamp(v, 0.f, 1.f));
}

void Slider::Set(float v, bool notify) {
    float nv = ClampValue(v);
    // The stored value may lie outside a range changed since; compare what it reads as.
    if (value() == nv && value_ == nv) {
        // The range or direction may have changed although the value did not, so the visuals are
        // still refreshed.
        UpdateVisuals();
        return;
    }
    value_ = nv;
    UpdateVisuals();
    // Listeners run last and find the new value stored; setting the same value again from one of
    // them ends in the early return above.
    if (notify) onValueChanged.Invoke(nv);
}

// At 0.25 the fill spans anchors 0 to 0.25, or 0.75 to 1 when reversed. A Filled image keeps the
// full span and gets a fill amount instead. The handle's two anchors meet at one point on the
// slider's axis.
void Slider::UpdateVisuals() {
    float n = normalizedValue();
    int a = axis();
    if (RectTransform* fill = fillRect.get()) {
        Vector2 aMin{0, 0}, aMax{1, 1};
        auto* img = dynamic_cast<Image*>(fill->gameObject()->GetComponent<Graphic>());
        if (img && img->type == Image::Type::Filled) {
            img->SetFillAmount(n);
        } else if (reversed()) {
            (a == 0 ? aMin.x : aMin.y) = 1 - n;
        } else {
            (a == 0 ? aMax.x : aMax.y) = n;
        }
        fill->SetLayout(aMin, aMax, fill->pivot(), fill->anchoredPosition(), fill->sizeDelta());
    }
    if (RectTransform* handle = handleRect.get()) {
        Vector2 aMin{0, 0}, aMax{1, 1};
        float pos = reversed() ? 1 - n : n;
        (a == 0 ? aMin.x : aMin.y) = pos;
        (a == 0 ? aMax.x : aMax.y) = pos;
        handle->SetLayout(aMin, aMax, handle->pivot(), handle->anchoredPosition(), handle->sizeDelta());
    }
}

void Slider::UpdateDrag(const PointerEventData& e) {
    // The track is the fill's (else the handle's) container, else the slider itself.
    RectTransform* track = nullptr;
    if (fillRect) track = dynamic_cast<RectTransform*>(fillRect->parent());
    if (!track && handleRect) track = dynamic_cast<RectTransform*>(handleRect->parent());
    if (!track) track = dynamic_cast<RectTransform*>(transform());
    if (!track) return;
    Rect r = track->rect();
    float len = axis() == 0 ? r.width : r.height;
    if (len <= 0) return;
    Vector2 local;
    if (!track->ScreenPointToLocal(e.position, local)) return;
    // On a track 200 wide whose xMin is -100, a local x of -50 gives 0.25, which a reversed slider
    // reads as 0.75.
    float t = axis() == 0 ? (local.x - r.xMin()) / len : (local.y - r.yMin()) / len;
    t = std::clamp(t, 0.f, 1.f);
    SetNormalizedValue(reversed() ? 1 - t : t);
}

void Slider::OnPointerDown(PointerEventData& e) {
    // Checked before the base handler, so an unusable slider does not record the press.
    if (e.button != PointerEventData::InputButton::Left || !isActiveAndEnabled() || !IsInteractable()) return;
    Selectable::OnPointerDown(e);
    UpdateDrag(e);
}

void Slider::OnDrag(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left || !isActiveAndEnabled() || !IsInteractable()) return;
    UpdateDrag(e);
}

// A slider follows the pointer from the first pixel of movement.
void Slider::OnInitializePotentialDrag(PointerEventData& e) {
    e.useDragThreshold = false;
}

// A value written through reflection bypasses Set, so it is clamped here, without notifying.
void Slider::OnEnable() {
    Selectable::OnEnable();
    value_ = ClampValue(value_);
    UpdateVisuals();
}

}  // namespace engine
