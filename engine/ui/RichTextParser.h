#pragma once
// Rich-text markup of labels: <b>, <i>, <size=N>, <color=#RRGGBB[AA]> or a colour name,
// and <material=...> (accepted, no effect here), each closed by its </tag>. A tag that
// is unknown, has a bad value, or is not closed in order stays in the text as written.

#include <string_view>
#include <vector>

#include "engine/core/MathTypes.h"

namespace engine {

class RichTextParser {
public:
    struct Char {
        char32_t codepoint;
        Color color;
        float size;
        bool bold;
        bool italic;
    };

    // The visible characters of `text` with their styles, starting from the base style.
    static std::vector<Char> Parse(std::u32string_view text, bool richText, Color color, float size,
                                   bool bold, bool italic);
    // A colour by name as the markup spells it ("red", "lightblue"), or "#RRGGBB[AA]".
    static bool ParseColor(std::u32string_view value, Color& out);
};

}  // namespace engine
