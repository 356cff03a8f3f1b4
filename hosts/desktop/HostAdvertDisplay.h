#pragma once
// How the desktop host shows the adverts that the game asks of it: the host decides when
// an advert is asked for and what the game is told; a display only puts the advert on
// screen and says how it ended. Called on the main thread; every completion is called
// exactly once, on the main thread, in a later frame.

#include <functional>
#include <memory>

namespace hosts {

class HostAdvertDisplay {
public:
    virtual ~HostAdvertDisplay() = default;

    // A rewarded video: `done(true)` when it was watched to the end, `done(false)` when it
    // was closed early or could not be shown.
    virtual void ShowRewarded(std::function<void(bool watched)> done) = 0;
    // A full-screen interstitial (`pause`: asked for by a pause of the game, otherwise at
    // the end of a round); `done()` once it has closed.
    virtual void ShowInterstitial(bool pause, std::function<void()> done) = 0;
    // The banner strip; shown until hidden.
    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;
};

// Nothing on screen: each advert ends by itself after `seconds` of unscaled time (a video
// counts as watched unless `watched` is false), so a run without a window still plays.
class DelayedAdvertDisplay : public HostAdvertDisplay {
public:
    explicit DelayedAdvertDisplay(float seconds = 0.5f, bool watched = true)
        : seconds_(seconds), watched_(watched) {}

    void ShowRewarded(std::function<void(bool watched)> done) override;
    void ShowInterstitial(bool pause, std::function<void()> done) override;
    void ShowBanner() override { bannerShown_ = true; }
    void HideBanner() override { bannerShown_ = false; }
    bool BannerShown() const { return bannerShown_; }

private:
    float seconds_;
    bool watched_;
    bool bannerShown_ = false;
};

}  // namespace hosts
