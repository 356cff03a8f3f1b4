#pragma once
// Lays out label text: rich-text styles, line breaks, word wrapping (with breaks
// between CJK characters), line spacing, alignment in the rectangle and vertical
// truncation, measured with the font's advances and kerning.

#include <string_view>

#include "engine/ui/TextGenerationSettings.h"
#include "engine/ui/TextLayout.h"

namespace engine {

class TextGenerator {
public:
    static TextLayout Generate(std::u32string_view text, const TextGenerationSettings& settings);
};

}  // namespace engine
