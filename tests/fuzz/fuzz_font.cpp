// Font files: opened through FreeType and HarfBuzz, then measured, shaped and rendered.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/Resources.h"
#include "engine/graphics/Font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::shared_ptr<engine::Font> font;
    try {
        font = engine::Font::FromBytes(std::string(reinterpret_cast<const char*>(data), size), 0, "fuzz");
    } catch (const engine::ResourceError&) {
        // Refused bytes are a normal result; another exception type would escape and stop the
        // fuzzer.
        return 0;
    }
    // Mixes a kerning pair, a Chinese character and a space.
    for (char32_t c : std::u32string(U"AV关 a")) {
        (void)font->Advance(c, 20);
        (void)font->HasGlyph(c);
        engine::GlyphBitmap g = font->RenderGlyph(c, 24);
        if (g.coverage.size() != static_cast<size_t>(g.width) * g.height) __builtin_trap();
    }
    (void)font->Kerning('A', 'V', 20);
    (void)font->LineHeight(20);
    // Shaping yields glyph indices instead of characters, so these go through the separate
    // index-based renderer.
    for (const auto& g : font->Shape(U"AVA office 关", 20)) (void)font->RenderGlyphIndex(g.glyphIndex, 16);
    return 0;
}
