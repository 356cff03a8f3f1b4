#pragma once
// One glyph rasterised by a font as an 8-bit coverage bitmap, for the renderer.

#include <cstdint>
#include <vector>

namespace engine {

struct GlyphBitmap {
    int width = 0, height = 0;
    int xOffset = 0, yOffset = 0;  // from the pen position on the baseline; y grows downwards
    std::vector<std::uint8_t> coverage;
};

}  // namespace engine
