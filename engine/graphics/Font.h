#pragma once
// A TrueType font (a .ttf, .otf, or one face of a .ttc collection) read through
// stb_truetype: what labels are measured and drawn with. Glyph advances are cached, so
// a font is loaded once per runtime and shared by every label.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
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

private:
    struct Impl;
    explicit Font(std::unique_ptr<Impl> impl);
    int AdvanceUnits(char32_t codepoint) const;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
