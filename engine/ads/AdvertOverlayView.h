#pragma once
// The full-screen advert of the desktop: a video that plays for a few seconds of real time
// with a countdown and a progress bar, and a close control. A rewarded video can be closed
// at any time (early: no reward); an interstitial's close control shows once its countdown
// is over. Made from the template "Prefabs/Ads/AdvertVideo" by AdvertOverlay.

#include <functional>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {

class Image;
class Text;

class AdvertOverlayView : public Behaviour {
    VESKO_TYPE(AdvertOverlayView, Behaviour)
public:
    static void Reflect(TypeBuilder<AdvertOverlayView>& t);

    Ref<Text> countdownText;
    Ref<Text> noteText;
    Ref<Image> progressFill;
    Ref<GameObject> closeButton;

    // Starts the video: `seconds` of real time; `rewarded` says which kind it is.
    void Play(bool rewarded, float seconds, std::function<void(bool)> closed);
    // The close control: ends the advert; `closed(true)` only for a video played to its end
    // (an interstitial always reports true).
    void OnClose();

    bool rewarded() const { return rewarded_; }
    bool finished() const { return left_ <= 0; }
    float secondsLeft() const { return left_ > 0 ? left_ : 0; }
    bool closeShown() const;

    void Update() override;
    void OnDestroy() override;

private:
    void Refresh();

    bool rewarded_ = false;
    float total_ = 0;
    float left_ = 0;
    std::function<void(bool)> closed_;
};

}  // namespace engine
