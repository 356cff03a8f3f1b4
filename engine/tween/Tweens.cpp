/*
 * Creates tweens and controls them in bulk. New cores go to the current runtime's TweenManager,
 * which advances them. The bulk calls pair a filter with an action and run both through Each, over
 * the manager's live root tweens, so a nested tween is reached only by way of its sequence.
 */
#include "engine/tween/Tweens.h"

#include <cmath>

#include "engine/tween/SequenceCore.h"

namespace engine {

namespace {
// Calls fn on every live root tween that `match` picks; returns how many.
template <class Match, class Fn>
int Each(Match match, Fn fn) {
    // Counted here because ForEach's own result includes the tweens that `match` turned down.
    int n = 0;
    TweenManager::Current().ForEach([&](TweenCore& t) {
        if (!match(t)) return;
        fn(t);
        ++n;
    });
    return n;
}
}  // namespace

engine::Sequence Tweens::Sequence() {
    auto core = std::make_shared<SequenceCore>();
    TweenManager::Current().Add(core);
    return engine::Sequence(std::move(core));
}

void Tweens::CheckArguments(bool hasGetter, bool hasSetter, float duration) {
    if (!hasGetter || !hasSetter)
        throw std::invalid_argument("Tweens.To: the getter and the setter are required");
    // Written as a negation so that NaN, which fails every comparison, is rejected too; isfinite
    // stops infinity.
    if (!(duration >= 0) || !std::isfinite(duration))
        throw std::invalid_argument("Tweens.To: the duration must be 0 or more seconds, not " +
                                    std::to_string(duration));
}

void Tweens::Register(const std::shared_ptr<TweenCore>& core, const Object* target) {
    TweenManager& m = TweenManager::Current();
    core->ease = m.defaultEase;
    core->SetTarget(target);
    m.Add(core);
}

int Tweens::Kill(const Object* target, bool complete) {
    // target() is null for a tween without a target, so a null argument would otherwise match all
    // of those.
    if (!target) return 0;
    return Each([&](TweenCore& t) { return t.target() == target; }, [&](TweenCore& t) { t.Kill(complete); });
}

int Tweens::Kill(std::string_view id, bool complete) {
    return Each([&](TweenCore& t) { return t.id == id; }, [&](TweenCore& t) { t.Kill(complete); });
}

int Tweens::KillAll(bool complete) {
    return Each([](TweenCore&) { return true; }, [&](TweenCore& t) { t.Kill(complete); });
}

int Tweens::Complete(const Object* target) {
    if (!target) return 0;
    // Endless and already complete tweens are filtered out here, which keeps them out of the
    // returned count as well.
    return Each([&](TweenCore& t) { return t.target() == target && t.loops >= 0 && !t.complete(); },
                [](TweenCore& t) { t.Complete(); });
}

int Tweens::Pause(const Object* target) {
    if (!target) return 0;
    // Already paused tweens do not match, so the result counts only those this call acts on.
    return Each([&](TweenCore& t) { return t.target() == target && t.playing(); },
                [](TweenCore& t) { t.SetPlaying(false); });
}

int Tweens::Play(const Object* target) {
    if (!target) return 0;
    return Each([&](TweenCore& t) { return t.target() == target && !t.playing(); },
                [](TweenCore& t) { t.SetPlaying(true); });
}

bool Tweens::IsTweening(const Object* target) {
    if (!target) return false;
    return Each([&](TweenCore& t) { return t.target() == target && t.playing() && !t.complete(); },
                [](TweenCore&) {}) > 0;
}

int Tweens::TotalPlayingTweens() {
    return Each([](TweenCore& t) { return t.playing() && !t.complete(); }, [](TweenCore&) {});
}

}  // namespace engine
