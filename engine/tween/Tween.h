#pragma once
// A handle to any tween, tweener or sequence (what a "running tween" field holds).

#include "engine/tween/TweenOptions.h"

namespace engine {

class Tween : public TweenOptions<Tween> {
public:
    Tween() = default;
    // Any handle converts: `Tween t = DOScale(...)`, `Tween t = sequence`.
    Tween(const TweenHandle& handle) : TweenOptions<Tween>(handle.core()) {}
};

}  // namespace engine
