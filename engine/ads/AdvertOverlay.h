#pragma once
// The desktop's stand-in for an advertising network's own screens: full-screen videos
// (rewarded or interstitial) and a banner strip at the bottom, each on a canvas above the
// game, its dialogs and alerts. While a full-screen advert shows, the game is held as a
// phone holds it under an advert: its time stands still (time scale 0), its sound pauses,
// and its reads of the pointer and keys see nothing; the advert's own controls answer.
// A process singleton of the current runtime.

#include <functional>

#include "engine/core/ProcessSetting.h"
#include "engine/core/Ref.h"

namespace engine {

class AdvertOverlayView;
class GameObject;

class AdvertOverlay {
public:
    // Real-time seconds a rewarded video plays, and an interstitial's before it can close.
    static inline ProcessSetting<float> RewardSeconds{5.f};
    static inline ProcessSetting<float> IntersSeconds{3.f};

    static AdvertOverlay& Instance();
    AdvertOverlay() = default;
    ~AdvertOverlay();
    AdvertOverlay(const AdvertOverlay&) = delete;
    AdvertOverlay& operator=(const AdvertOverlay&) = delete;

    // Shows a full-screen advert; `closed` runs once when it closes: for a rewarded video,
    // whether it was watched to the end; for an interstitial, true. False (nothing shown,
    // `closed` not called) while another full-screen advert shows or its template is
    // missing.
    bool ShowRewarded(std::function<void(bool)> closed);
    bool ShowInterstitial(std::function<void(bool)> closed);
    // The full-screen advert showing now, or null.
    AdvertOverlayView* current() const;
    bool IsShowing() const { return current() != nullptr; }

    void ShowBanner();
    void HideBanner();
    bool IsBannerShowing() const;
    GameObject* banner() const { return banner_.get(); }

private:
    bool Show(bool rewarded, std::function<void(bool)> closed);
    void Hold();
    void Unhold();

    Ref<AdvertOverlayView> view_;
    Ref<GameObject> banner_;
    bool holding_ = false;
    float savedTimeScale_ = 1;
    bool savedAudioPause_ = false;
};

}  // namespace engine
