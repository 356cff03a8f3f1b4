#pragma once
// Colour and fade tweens on anything with a colour (see ColorTarget). A tween dies
// with the component when the colour target is one.

#include "engine/tween/ColorTarget.h"
#include "engine/tween/Tweener.h"

namespace engine {

Tweener DOColor(ColorTarget* target, Color end, float duration);
// The alpha alone, so a colour change made meanwhile is kept.
Tweener DOFade(ColorTarget* target, float endAlpha, float duration);

}  // namespace engine
