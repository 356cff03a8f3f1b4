#pragma once
// Text standing in the world (a countdown over the level, a floating label): what it
// says, how big, its colour, which point of the text sits on the object and how its
// lines align. The renderer lays it out with the UI's font.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/EnumNames.h"
#include "engine/core/MathTypes.h"
#include "engine/tween/ColorTarget.h"
#include "engine/ui/TextGenerationSettings.h"

namespace engine {

// How the lines of a multi-line text line up with each other.
enum class TextAlignment { Left, Center, Right };
VESKO_ENUM(TextAlignment, Left, Center, Right)

class TextMesh : public Component, public ColorTarget {
    VESKO_TYPE(TextMesh, Component)
public:
    static void Reflect(TypeBuilder<TextMesh>& t);

    std::string text;
    int fontSize = 0;  // 0: the font's own size
    FontStyle fontStyle = FontStyle::Normal;
    // World units per point of font size at size 10 (the text's scale).
    float characterSize = 1;
    float lineSpacing = 1;
    float offsetZ = 0;
    float tabSize = 4;
    bool richText = true;
    TextAnchor anchor = TextAnchor::UpperLeft;
    TextAlignment alignment = TextAlignment::Left;
    Color color = Color::white();

    Color GetColor() const override { return color; }
    void SetColor(Color c) override { color = c; }
};

}  // namespace engine
