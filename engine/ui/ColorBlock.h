#pragma once
// The tints a selectable control gives its target graphic in each state, and how long
// it fades between them.

#include "engine/core/Component.h"
#include "engine/core/MathTypes.h"
#include "engine/core/TypeInfo.h"

namespace engine {

struct ColorBlock {
    VESKO_RECORD(ColorBlock)
    static void Reflect(TypeBuilder<ColorBlock>& t);

    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.9607843f, 0.9607843f, 0.9607843f, 1};
    Color pressedColor{0.7843137f, 0.7843137f, 0.7843137f, 1};
    Color selectedColor{0.9607843f, 0.9607843f, 0.9607843f, 1};
    Color disabledColor{0.7843137f, 0.7843137f, 0.7843137f, 0.5019608f};
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;
};

}  // namespace engine
