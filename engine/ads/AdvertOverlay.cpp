/*
 * Puts full-screen adverts and a banner strip over the running game by instantiating templates,
 * and freezes the game under the full-screen ones. Both full-screen entry points go through Show,
 * which creates the view, calls Hold and hands the view a callback. When the view reports its
 * close, that callback calls Unhold first and the caller's function second, so the caller runs
 * with time and sound restored.
 */
#include "engine/ads/AdvertOverlay.h"

#include <utility>

#include "engine/ads/AdvertOverlayView.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
constexpr const char* kVideoTemplate = "Prefabs/Ads/AdvertVideo";
constexpr const char* kBannerTemplate = "Prefabs/Ads/AdvertBanner";

GameObject* Make(const char* path) {
    GameObject* tmpl = Resources::LoadTemplate(path);
    if (!tmpl) {
        Debug::LogError(std::string("AdvertOverlay: no template ") + path);
        return nullptr;
    }
    GameObject* obj = Instantiate(tmpl, nullptr, false);
    DontDestroyOnLoad(obj);
    return obj;
}
}  // namespace

AdvertOverlay& AdvertOverlay::Instance() {
    return Runtime::Current().Singleton<AdvertOverlay>();
}

AdvertOverlay::~AdvertOverlay() = default;

bool AdvertOverlay::ShowRewarded(std::function<void(bool)> closed) {
    return Show(true, std::move(closed));
}

bool AdvertOverlay::ShowInterstitial(std::function<void(bool)> closed) {
    return Show(false, std::move(closed));
}

AdvertOverlayView* AdvertOverlay::current() const {
    AdvertOverlayView* view = view_.get();
    // Destroyed objects linger until the end of their frame.
    return view && !view->gameObject()->destroyRequested() ? view : nullptr;
}

bool AdvertOverlay::Show(bool rewarded, std::function<void(bool)> closed) {
    if (IsShowing()) return false;
    GameObject* obj = Make(kVideoTemplate);
    AdvertOverlayView* view = obj ? obj->GetComponent<AdvertOverlayView>() : nullptr;
    if (!view) return false;
    view_ = view;
    Hold();
    view->Play(rewarded, rewarded ? RewardSeconds() : IntersSeconds(),
               [this, closed = std::move(closed)](bool ok) {
                   // If closed(ok) shows another advert, that one's Hold must find holding_ false.
                   // The other way round it would return early, and this Unhold would set the game
                   // running under the new advert.
                   Unhold();
                   if (closed) closed(ok);
               });
    return true;
}

void AdvertOverlay::Hold() {
    // Saves once: a second Hold would otherwise store the frozen values, 0 and true, as the ones
    // to restore.
    if (holding_) return;
    holding_ = true;
    savedTimeScale_ = Time::timeScale();
    savedAudioPause_ = AudioListener::pause();
    Time::timeScale() = 0;
    AudioListener::pause() = true;
    Runtime::Current().input().Capture();
}

void AdvertOverlay::Unhold() {
    if (!holding_) return;
    holding_ = false;
    Time::timeScale() = savedTimeScale_;
    AudioListener::pause() = savedAudioPause_;
    Runtime::Current().input().Release();
}

void AdvertOverlay::ShowBanner() {
    // The banner object is made on the first call and kept; hiding only deactivates it, so showing
    // it again needs no new template load.
    if (!banner_) banner_ = Make(kBannerTemplate);
    if (GameObject* b = banner_.get()) b->SetActive(true);
}

void AdvertOverlay::HideBanner() {
    if (GameObject* b = banner_.get()) b->SetActive(false);
}

bool AdvertOverlay::IsBannerShowing() const {
    const GameObject* b = banner_.get();
    return b && b->activeSelf();
}

}  // namespace engine
