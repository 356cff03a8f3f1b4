/*
 * Runs one advert's countdown and reports how it ended. Play stores the kind, the duration and the
 * callback; Update then takes real frame time off left_, and Refresh redraws the texts, the bar
 * and the close control from it. OnClose destroys the object and passes the result to the
 * callback.
 */
#include "engine/ads/AdvertOverlayView.h"

#include <cmath>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace engine {

VESKO_REGISTER(AdvertOverlayView);

void AdvertOverlayView::Reflect(TypeBuilder<AdvertOverlayView>& t) {
    t.Field("countdownText", &AdvertOverlayView::countdownText)
        .Field("noteText", &AdvertOverlayView::noteText)
        .Field("progressFill", &AdvertOverlayView::progressFill)
        .Field("closeButton", &AdvertOverlayView::closeButton)
        .Method("OnClose", &AdvertOverlayView::OnClose);
}

void AdvertOverlayView::Play(bool rewarded, float seconds, std::function<void(bool)> closed) {
    rewarded_ = rewarded;
    // A zero or negative duration becomes 0.01, so that Refresh does not divide by zero.
    total_ = seconds > 0 ? seconds : 0.01f;
    left_ = total_;
    closed_ = std::move(closed);
    Refresh();
}

bool AdvertOverlayView::closeShown() const {
    const GameObject* close = closeButton.get();
    return close && close->activeSelf();
}

void AdvertOverlayView::OnClose() {
    if (!rewarded_ && !finished()) return;
    // Emptying closed_ first means that a second click before the object is gone reports nothing.
    auto closed = std::exchange(closed_, nullptr);
    const bool watched = finished();
    // Requested before the callback runs, so that AdvertOverlay::current() already reads null and
    // the callback can show another advert.
    Destroy(gameObject());
    if (closed) closed(watched);
}

void AdvertOverlayView::Update() {
    if (left_ <= 0) return;
    // Real time: the game's own clock stands still under the advert.
    left_ -= Time::unscaledDeltaTime();
    Refresh();
}

void AdvertOverlayView::OnDestroy() {
    // Gone without its close control (the runtime ending): nobody is told, nothing is paid.
    closed_ = nullptr;
}

void AdvertOverlayView::Refresh() {
    // Rounded up, so 1 stays until the end: with 3.8 of 5 seconds left the text says 4 and the bar
    // stands at 1 - 3.8 / 5 = 0.24.
    const int whole = static_cast<int>(std::ceil(secondsLeft()));
    if (Text* count = countdownText.get()) {
        if (!finished())
            count->SetText(rewarded_ ? std::to_string(whole) + " 秒后可领取奖励"
                                     : "广告 " + std::to_string(whole) + " 秒");
        else
            count->SetText(rewarded_ ? "奖励已可领取" : "可以关闭广告了");
    }
    if (Text* note = noteText.get())
        note->SetText(!rewarded_ ? "" : finished() ? "点击右上角 × 领取奖励" : "提前关闭将无法获得奖励");
    if (Image* fill = progressFill.get()) fill->SetFillAmount(1 - secondsLeft() / total_);
    if (GameObject* close = closeButton.get()) close->SetActive(rewarded_ || finished());
}

}  // namespace engine
