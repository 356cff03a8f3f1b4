#pragma once
// A font (a .ttf, .otf, or one face of a .ttc collection) read through FreeType and
// shaped with HarfBuzz: what labels are measured and drawn with. FreeType checks the
// font's tables, so a damaged file is an error rather than a crash. Glyph advances and
// kerning pairs are cached, so a font is loaded once per runtime and shared by every label.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/graphics/GlyphBitmap.h"

namespace engine {

class Font {
public:
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // `faceIndex` picks the face of a collection. Throw ResourceError naming the file
    // when it cannot be read or is not a font.
    static std::shared_ptr<Font> Load(const std::filesystem::path& file, int faceIndex = 0);
    static std::shared_ptr<Font> FromBytes(std::string bytes, int faceIndex, std::string name);

    std::string name;

    // Metrics at a font size in pixels per em.
    float Advance(char32_t codepoint, float size) const;
    float Ascent(float size) const;
    float Descent(float size) const;  // negative: below the baseline
    float LineHeight(float size) const;
    bool HasGlyph(char32_t codepoint) const;
    GlyphBitmap RenderGlyph(char32_t codepoint, float size) const;

    // How much the pen moves further after `left` when `right` follows it (negative
    // draws the pair closer), from the font's kerning as HarfBuzz applies it.
    float Kerning(char32_t left, char32_t right, float size) const;

    // One glyph of shaped text: the font's glyph (for RenderGlyphIndex), the index of the
    // first character of `text` it stands for, and where it goes relative to the pen.
    struct ShapedGlyph {
        std::uint32_t glyphIndex = 0;
        std::uint32_t cluster = 0;
        float xAdvance = 0, xOffset = 0, yOffset = 0;  // pixels; y up
    };
    // Left-to-right text shaped as one run: ligatures, marks and kerning applied.
    std::vector<ShapedGlyph> Shape(std::u32string_view text, float size) const;
    GlyphBitmap RenderGlyphIndex(std::uint32_t glyphIndex, float size) const;

private:
    struct Impl;
    explicit Font(std::unique_ptr<Impl> impl);
    static std::unique_ptr<Impl> Open(std::string bytes, int faceIndex, const std::string& label);
    int AdvanceUnits(char32_t codepoint) const;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
