#pragma once
// The tween library's entry points: new sequences, tweens of any value through a
// getter and a setter, and control of every tween of a target at once.
//
//   Tweens::To<float>([&] { return group->alpha; }, [&](float a) { group->alpha = a; }, 0.f, 0.3f)
//       .SetTarget(group);
//
// The shorthands for components (DOScale, DOFade, ...) are thin wrappers over To().

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/tween/Sequence.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweener.h"
#include "engine/tween/TweenerCore.h"

namespace engine {

class Tweens {
public:
    static engine::Sequence Sequence();

    // Tweens a value from what `getter` returns when the tween starts to `end` over
    // `duration` seconds. Throws std::invalid_argument for a negative duration or a
    // missing getter or setter.
    template <class T>
    static Tweener To(std::type_identity_t<std::function<T()>> getter,
                      std::type_identity_t<std::function<void(T)>> setter, T end, float duration) {
        return To<T>(nullptr, std::move(getter), std::move(setter), end, duration);
    }
    // The same, dying with `target` (getter and setter are not called once it is gone).
    template <class T>
    static Tweener To(const Object* target, std::type_identity_t<std::function<T()>> getter,
                      std::type_identity_t<std::function<void(T)>> setter, T end, float duration) {
        CheckArguments(static_cast<bool>(getter), static_cast<bool>(setter), duration);
        auto core = std::make_shared<TweenerCore<T>>(std::move(getter), std::move(setter), end, duration);
        Register(core, target);
        return Tweener(std::move(core));
    }

    // By the target of root tweens (a sequence's own target, not those of its tweens).
    // Each returns how many tweens it reached.
    static int Kill(const Object* target, bool complete = false);
    static int Kill(std::string_view id, bool complete = false);
    static int KillAll(bool complete = false);
    static int Complete(const Object* target);
    static int Pause(const Object* target);
    static int Play(const Object* target);
    // A live, playing, unfinished root tween has this target.
    static bool IsTweening(const Object* target);
    static int TotalPlayingTweens();

    static float& timeScale() { return TweenManager::Current().timeScale; }
    static Ease& defaultEase() { return TweenManager::Current().defaultEase; }

private:
    static void CheckArguments(bool hasGetter, bool hasSetter, float duration);
    static void Register(const std::shared_ptr<TweenCore>& core, const Object* target);
};

}  // namespace engine
