#pragma once
// The laid-out text of a label: each glyph's pen position on its baseline in the
// label's local space, with its style, and the lines they sit on. This is what the
// renderer draws and what the label's preferred size is measured from.

#include <vector>

#include "engine/core/MathTypes.h"

namespace engine {

struct TextLayout {
    struct Glyph {
        char32_t codepoint;
        Vector2 position;  // pen position on the baseline
        float advance;
        float size;
        Color color;
        bool bold;
        bool italic;
    };
    struct Line {
        int firstGlyph = 0;
        int glyphCount = 0;
        float width = 0;     // without trailing spaces
        float height = 0;    // line height times line spacing
        float top = 0;       // local y of the line's top
        float baseline = 0;  // local y of the baseline
    };

    std::vector<Glyph> glyphs;  // only those of the lines shown
    std::vector<Line> lines;    // the lines shown
    // Of every line, shown or cut off by vertical truncation.
    float width = 0;
    float height = 0;
    int totalLineCount = 0;
};

}  // namespace engine
