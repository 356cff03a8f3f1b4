#pragma once
// The tweens of one runtime: advances every root tween once a frame, in the frame's
// tween phase (after Update and the routines, before LateUpdate), and holds the
// library-wide settings.

#include <functional>
#include <memory>
#include <vector>

#include "engine/tween/Easing.h"
#include "engine/tween/TweenCore.h"

namespace engine {

class Runtime;

class TweenManager {
public:
    TweenManager();
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // The current runtime's manager, created on first use.
    static TweenManager& Current();

    // Takes a new tween in (with defaultAutoKill). It starts in the next tween phase
    // (capturing its start values there); a tween made during a frame does not advance
    // in that frame, one made between frames advances by the whole next frame.
    void Add(const std::shared_ptr<TweenCore>& tween);

    // One frame; the tween phase calls it.
    void Update();

    // Multiplies every tween's time.
    float timeScale = 1;
    Ease defaultEase = Ease::OutQuad;  // of tweeners; sequences play their timeline linearly
    bool defaultAutoKill = true;

    // Root tweens (not inside a sequence), killed ones included until the next frame.
    const std::vector<std::shared_ptr<TweenCore>>& tweens() const { return tweens_; }
    // Calls fn on every live root tween; returns how many there were.
    int ForEach(const std::function<void(TweenCore&)>& fn);

private:
    Runtime& runtime_;
    int hook_ = 0;
    std::vector<std::shared_ptr<TweenCore>> tweens_;
};

}  // namespace engine
