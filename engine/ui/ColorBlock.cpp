/*
 * Binds the tint record's colours, multiplier and fade time to reflected names; each is a plain
 * field with no setter, so nothing here clamps or reacts to a value.
 */
#include "engine/ui/ColorBlock.h"
#include "engine/core/Reflect.h"

namespace engine {

void ColorBlock::Reflect(TypeBuilder<ColorBlock>& t) {
    t.Field("normalColor", &ColorBlock::normalColor)
        .Field("highlightedColor", &ColorBlock::highlightedColor)
        .Field("pressedColor", &ColorBlock::pressedColor)
        .Field("selectedColor", &ColorBlock::selectedColor)
        .Field("disabledColor", &ColorBlock::disabledColor)
        .Field("colorMultiplier", &ColorBlock::colorMultiplier)
        .Field("fadeDuration", &ColorBlock::fadeDuration);
}

}  // namespace engine
