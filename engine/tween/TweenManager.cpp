#include "engine/tween/TweenManager.h"

#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

namespace engine {

TweenManager::TweenManager() : runtime_(Runtime::Current()) {
    hook_ = runtime_.AddPhaseHook(FramePhase::Tweens, [this] { Update(); });
}

TweenManager::~TweenManager() {
    runtime_.RemovePhaseHook(hook_);
    // The process is ending: tweens go without calling back.
    for (auto& t : tweens_) t->Drop();
}

TweenManager& TweenManager::Current() {
    return Runtime::Current().Singleton<TweenManager>();
}

void TweenManager::Add(const std::shared_ptr<TweenCore>& tween) {
    tween->autoKill = defaultAutoKill;
    tween->createdFrame = runtime_.time().frameCount;
    tweens_.push_back(tween);
}

void TweenManager::Update() {
    const TimeState& time = runtime_.time();
    const double scaled = static_cast<double>(time.deltaTime) * timeScale;
    const double unscaled = static_cast<double>(time.unscaledDeltaTime) * timeScale;
    // By index: callbacks may add tweens, which then start in this same pass.
    for (size_t i = 0; i < tweens_.size(); ++i) {
        TweenCore* t = tweens_[i].get();
        if (!t->active() || t->nested()) continue;
        double dt = t->createdFrame == time.frameCount ? 0 : (t->unscaled ? unscaled : scaled);
        t->Advance(dt);
    }
    std::erase_if(tweens_, [](const std::shared_ptr<TweenCore>& t) { return !t->active() || t->nested(); });
}

int TweenManager::ForEach(const std::function<void(TweenCore&)>& fn) {
    int n = 0;
    // A copy: fn may kill tweens or make new ones.
    auto snapshot = tweens_;
    for (auto& t : snapshot) {
        if (!t->active() || t->nested()) continue;
        if (!t->TargetsAlive()) {
            t->Drop();
            continue;
        }
        fn(*t);
        ++n;
    }
    return n;
}

}  // namespace engine
