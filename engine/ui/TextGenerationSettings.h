#pragma once
// How a label lays out its text: font, size, style, alignment, wrapping and the
// rectangle it fills. The enums are the label's public settings.

#include "engine/core/EnumNames.h"
#include "engine/core/MathTypes.h"

namespace engine {

class Font;

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
VESKO_ENUM(TextAnchor, UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft,
           LowerCenter, LowerRight)
enum class HorizontalWrapMode { Wrap, Overflow };
VESKO_ENUM(HorizontalWrapMode, Wrap, Overflow)
enum class VerticalWrapMode { Truncate, Overflow };
VESKO_ENUM(VerticalWrapMode, Truncate, Overflow)
enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };
VESKO_ENUM(FontStyle, Normal, Bold, Italic, BoldAndItalic)

struct TextGenerationSettings {
    const Font* font = nullptr;
    float fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    Color color = Color::white();
    float lineSpacing = 1;
    bool richText = true;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    // The rectangle to fill, in the label's local space.
    Rect rect;
};

}  // namespace engine
