/*
 * Forwards advert requests to the engine's overlay singleton and turns a refusal into a
 * completion. When the overlay returns true, the callback is left to it; on false, NextFrame
 * reports instead, as not watched for a rewarded video.
 */
#include "hosts/desktop/OverlayAdvertDisplay.h"

#include <utility>

#include "engine/ads/AdvertOverlay.h"
#include "framework/routines/CoroutineManager.h"

namespace hosts {

namespace {
// The display's promise: every completion comes in a later frame.
void NextFrame(std::function<void()> fn) {
    VeskoFramework::CoroutineManager::Instance().Delay(0, std::move(fn));
}
}  // namespace

void OverlayAdvertDisplay::ShowRewarded(std::function<void(bool watched)> done) {
    // The refusal branch still needs the callback after the overlay's lambda has taken it, so both
    // share one.
    auto shared = std::make_shared<std::function<void(bool)>>(std::move(done));
    const bool shown = engine::AdvertOverlay::Instance().ShowRewarded([shared](bool watched) {
        if (*shared) (*shared)(watched);
    });
    if (!shown)
        NextFrame([shared] {
            if (*shared) (*shared)(false);
        });
}

// The pause argument is ignored.
void OverlayAdvertDisplay::ShowInterstitial(bool, std::function<void()> done) {
    auto shared = std::make_shared<std::function<void()>>(std::move(done));
    const bool shown = engine::AdvertOverlay::Instance().ShowInterstitial([shared](bool) {
        if (*shared) (*shared)();
    });
    if (!shown)
        NextFrame([shared] {
            // Calling an empty std::function would throw.
            if (*shared) (*shared)();
        });
}

void OverlayAdvertDisplay::ShowBanner() {
    engine::AdvertOverlay::Instance().ShowBanner();
}

void OverlayAdvertDisplay::HideBanner() {
    engine::AdvertOverlay::Instance().HideBanner();
}

}  // namespace hosts
