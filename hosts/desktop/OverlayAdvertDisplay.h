#pragma once
// The desktop host's adverts on screen, as a phone's advertising network shows them: the
// engine's advert overlays (a full-screen video with its countdown and close control, a
// banner strip), which hold the game's time, sound and input while they show.

#include "hosts/desktop/HostAdvertDisplay.h"

namespace hosts {

class OverlayAdvertDisplay : public HostAdvertDisplay {
public:
    // A video closed before its end reports false; one asked for while another advert
    // covers the screen cannot show and reports false in the next frame.
    void ShowRewarded(std::function<void(bool watched)> done) override;
    void ShowInterstitial(bool pause, std::function<void()> done) override;
    void ShowBanner() override;
    void HideBanner() override;
};

}  // namespace hosts
