/*
 * Moves an element between its rest pose and an out pose. The transition calls set the state,
 * restart the delay and store the callback; Update then moves progress_ towards 1 (out) or 0 (in),
 * eases it and hands the amount to Apply, until Finish settles the state and reports. SetOut and
 * SetIn go straight to Apply and Finish. The rest pose is captured once, on the first way out, and
 * later poses are measured from it.
 */
#include "engine/ui/UITransition.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

namespace engine {

VESKO_REGISTER(UITransition);

void UITransition::Reflect(TypeBuilder<UITransition>& t) {
    t.Field("kind", &UITransition::kind)
        .Field("direction", &UITransition::direction)
        .Field("duration", &UITransition::duration)
        .Field("delay", &UITransition::delay)
        .Field("outEase", &UITransition::outEase)
        .Field("inEase", &UITransition::inEase)
        .Field("distance", &UITransition::distance)
        .Field("useUnscaledTime", &UITransition::useUnscaledTime)
        .Field("deactivateWhenOut", &UITransition::deactivateWhenOut)
        .Field("onTransitionOutComplete", &UITransition::onTransitionOutComplete)
        .Field("onTransitionInComplete", &UITransition::onTransitionInComplete)
        .Method("TransitionOut", &UITransition::Out)
        .Method("TransitionIn", &UITransition::In)
        .Method("SetOut", &UITransition::SetOut)
        .Method("SetIn", &UITransition::SetIn);
}

void UITransition::CaptureRest() {
    // A later call may come half-way through a move, when the current pose is no longer the rest
    // pose.
    if (captured_) return;
    captured_ = true;
    auto* rt = dynamic_cast<RectTransform*>(transform());
    if (rt) restPosition_ = rt->anchoredPosition();
    restScale_ = transform()->localScale();
    if (auto* g = GetComponent<CanvasGroup>()) restAlpha_ = g->alpha();
}

Vector2 UITransition::SlideOffset() const {
    auto* rt = dynamic_cast<RectTransform*>(transform());
    if (!rt) return {};
    Vector2 dir = direction == Direction::Left    ? Vector2{-1, 0}
                  : direction == Direction::Right ? Vector2{1, 0}
                  : direction == Direction::Up    ? Vector2{0, 1}
                                                  : Vector2{0, -1};
    if (distance > 0) return dir * distance;
    // Far enough that the element's far edge passes the canvas edge, in the parent's
    // units (world units are screen pixels on a screen-space canvas).
    Rect el = rt->WorldRect();
    Rect area{0, 0, 0, 0};
    if (Canvas* c = rt->gameObject()->GetComponentInParent<Canvas>()) {
        if (auto* crt = c->rootCanvas()->rectTransform()) area = crt->WorldRect();
    }
    float worldDist = direction == Direction::Left    ? el.xMax() - area.xMin()
                      : direction == Direction::Right ? area.xMax() - el.xMin()
                      : direction == Direction::Up    ? area.yMax() - el.yMin()
                                                      : el.yMax() - area.yMin();
    // An element already past the edge counts as 0, and the extra 1 clears the edge. Going right
    // with the canvas edge at 1920 and the element's left at 1700 gives 220 + 1 = 221, or 110.5
    // under a parent scaled by 2.
    worldDist = std::max(0.f, worldDist) + 1;
    float scale = 1;
    if (Transform* p = rt->parent()) {
        Vector3 s = p->lossyScale();
        scale = std::fabs(dir.x != 0 ? s.x : s.y);
    }
    // A parent scale near zero would make the division blow up, so the distance is then used
    // unscaled.
    return dir * (scale > 1e-6f ? worldDist / scale : worldDist);
}

void UITransition::Apply(float amount) {
    switch (kind) {
        case Kind::Slide:
            if (auto* rt = dynamic_cast<RectTransform*>(transform()))
                rt->SetAnchoredPosition(restPosition_ + slideOffset_ * amount);
            break;
        case Kind::Fade: {
            auto* g = GetComponent<CanvasGroup>();
            // If no group existed at capture, restAlpha_ is still 1, which suits the one added
            // here.
            if (!g) g = gameObject()->AddComponent<CanvasGroup>();
            g->SetAlpha(restAlpha_ * (1 - amount));
            // Half-gone parts no longer take the pointer.
            g->blocksRaycasts = amount < 0.5f;
            g->interactable = amount < 0.5f;
            break;
        }
        case Kind::Scale:
            // An easing can overshoot 1; without the clamp the scale would turn negative and
            // mirror the element.
            transform()->SetLocalScale(restScale_ * std::max(0.f, 1 - amount));
            break;
    }
}

void UITransition::TransitionOut(std::function<void()> onComplete) {
    // Already out: the callback runs at once and no event is raised. A call during a move replaces
    // the callback still waiting.
    if (state_ == State::Out) {
        if (onComplete) onComplete();
        return;
    }
    CaptureRest();
    // Measured only at rest, because SlideOffset uses the element's present place and would come
    // out wrong half-way.
    if (kind == Kind::Slide && state_ == State::In) slideOffset_ = SlideOffset();
    state_ = State::TransitioningOut;
    waited_ = 0;
    pending_ = std::move(onComplete);
}

void UITransition::TransitionIn(std::function<void()> onComplete) {
    if (state_ == State::In) {
        if (onComplete) onComplete();
        return;
    }
    // An object switched off after going out must be active again before it can animate back.
    if (deactivateWhenOut && !gameObject()->activeSelf()) gameObject()->SetActive(true);
    state_ = State::TransitioningIn;
    waited_ = 0;
    pending_ = std::move(onComplete);
}

void UITransition::SetOut() {
    CaptureRest();
    if (kind == Kind::Slide && state_ == State::In) slideOffset_ = SlideOffset();
    progress_ = 1;
    Apply(1);
    // Finish reads the direction from this state.
    state_ = State::TransitioningOut;
    Finish();
}

void UITransition::SetIn() {
    // Nothing captured means the element has never left its rest pose, so there is nothing to
    // restore or report.
    if (!captured_) return;
    progress_ = 0;
    Apply(0);
    state_ = State::TransitioningIn;
    Finish();
}

void UITransition::Finish() {
    bool out = state_ == State::TransitioningOut;
    state_ = out ? State::Out : State::In;
    // Taken out and cleared before the call, because the callback may start a new transition that
    // stores its own.
    auto cb = std::move(pending_);
    pending_ = nullptr;
    if (cb) cb();
    if (out)
        onTransitionOutComplete.Invoke();
    else
        onTransitionInComplete.Invoke();
    // The state is checked again, as a callback or listener may have sent the element back in.
    if (out && deactivateWhenOut && state_ == State::Out) gameObject()->SetActive(false);
}

void UITransition::Update() {
    if (!isAnimating()) return;
    float dt = useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
    if (waited_ < delay) {
        waited_ += dt;
        if (waited_ < delay) return;
        // Only the time past the delay counts: with delay 0.5, waited 0.49 and a frame of 0.02,
        // 0.01 is left for the movement.
        dt = waited_ - delay;
    }
    bool out = state_ == State::TransitioningOut;
    float step = duration > 0 ? dt / duration : 1.f;
    // Continues from the present progress, so a move turned around at 0.4 needs 0.4 of the
    // duration to return.
    progress_ = std::clamp(progress_ + (out ? step : -step), 0.f, 1.f);
    // Going out the curve runs forwards from the rest state; coming in it runs towards it.
    float amount = out ? Easing::Evaluate(outEase, progress_) : 1 - Easing::Evaluate(inEase, 1 - progress_);
    Apply(amount);
    if ((out && progress_ >= 1) || (!out && progress_ <= 0)) Finish();
}

}  // namespace engine
