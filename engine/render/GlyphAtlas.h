#pragma once
// The glyphs the frame's text needs, rasterised by their fonts into one 8-bit coverage
// texture that the driver uploads whenever `version` changes. Glyphs are packed in
// shelves; when the texture is full it starts over (the next frame re-adds what it uses).

#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "engine/core/MathTypes.h"

namespace engine {

class Font;

class GlyphAtlas {
public:
    struct Entry {
        Rect uv;                       // in the atlas, 0..1, v up
        int width = 0, height = 0;     // pixels
        int xOffset = 0, yOffset = 0;  // from the pen position; y grows downwards
        float pixelSize = 0;           // the size it was rasterised at
    };

    explicit GlyphAtlas(int size = 2048);

    // The glyph at `pixelSize` (rounded to whole pixels); rasterised on first use.
    const Entry& Get(const Font& font, char32_t codepoint, float pixelSize);

    int size() const { return size_; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }  // bottom row first
    std::uint64_t version() const { return version_; }
    // A tiny fully covered patch, for solid quads that share the text's texture.
    Rect solidUV() const;

private:
    void Reset();

    int size_;
    std::vector<std::uint8_t> pixels_;
    std::map<std::tuple<const Font*, char32_t, int>, Entry> entries_;
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    std::uint64_t version_ = 1;
};

}  // namespace engine
