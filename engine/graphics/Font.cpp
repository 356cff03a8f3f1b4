#include "engine/graphics/Font.h"

#include <stb_truetype.h>

#include <array>
#include <unordered_map>

#include "engine/core/Resources.h"

namespace engine {

struct Font::Impl {
    std::string bytes;  // stb_truetype reads the font in place
    stbtt_fontinfo info{};
    float unitsPerEm = 1;
    int ascent = 0, descent = 0, lineGap = 0;
    // Advances in font units: a flat table for the common range, a map for the rest.
    mutable std::array<int, 256> latin{};
    mutable std::array<bool, 256> latinKnown{};
    mutable std::unordered_map<char32_t, int> others;
};

Font::Font(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Font::~Font() = default;

std::shared_ptr<Font> Font::FromBytes(std::string bytes, int faceIndex, std::string name) {
    auto impl = std::make_unique<Impl>();
    impl->bytes = std::move(bytes);
    auto* data = reinterpret_cast<const unsigned char*>(impl->bytes.data());
    if (impl->bytes.size() < 12) throw ResourceError("'" + name + "' is not a font: too short");
    int offset = stbtt_GetFontOffsetForIndex(data, faceIndex);
    if (offset < 0 || static_cast<size_t>(offset) >= impl->bytes.size())
        throw ResourceError("'" + name + "' has no font face " + std::to_string(faceIndex));
    if (!stbtt_InitFont(&impl->info, data, offset))
        throw ResourceError("'" + name + "' is not a TrueType font");
    stbtt_GetFontVMetrics(&impl->info, &impl->ascent, &impl->descent, &impl->lineGap);
    // The em size: ScaleForMappingEmToPixels(1) is 1 / unitsPerEm.
    impl->unitsPerEm = 1.f / stbtt_ScaleForMappingEmToPixels(&impl->info, 1.f);
    std::shared_ptr<Font> f(new Font(std::move(impl)));
    f->name = std::move(name);
    return f;
}

std::shared_ptr<Font> Font::Load(const std::filesystem::path& file, int faceIndex) {
    return FromBytes(ReadFileBytes(file), faceIndex, file.stem().string());
}

int Font::AdvanceUnits(char32_t cp) const {
    Impl& m = *impl_;
    if (cp < 256) {
        if (!m.latinKnown[cp]) {
            int adv = 0, lsb = 0;
            stbtt_GetCodepointHMetrics(&m.info, static_cast<int>(cp), &adv, &lsb);
            m.latin[cp] = adv;
            m.latinKnown[cp] = true;
        }
        return m.latin[cp];
    }
    auto it = m.others.find(cp);
    if (it != m.others.end()) return it->second;
    int adv = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&m.info, static_cast<int>(cp), &adv, &lsb);
    m.others.emplace(cp, adv);
    return adv;
}

float Font::Advance(char32_t cp, float size) const {
    return AdvanceUnits(cp) * size / impl_->unitsPerEm;
}
float Font::Ascent(float size) const {
    return impl_->ascent * size / impl_->unitsPerEm;
}
float Font::Descent(float size) const {
    return impl_->descent * size / impl_->unitsPerEm;
}
float Font::LineHeight(float size) const {
    return (impl_->ascent - impl_->descent + impl_->lineGap) * size / impl_->unitsPerEm;
}
bool Font::HasGlyph(char32_t cp) const {
    return stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(cp)) != 0;
}

GlyphBitmap Font::RenderGlyph(char32_t cp, float size) const {
    GlyphBitmap g;
    float scale = stbtt_ScaleForMappingEmToPixels(&impl_->info, size);
    unsigned char* bmp = stbtt_GetCodepointBitmap(&impl_->info, scale, scale, static_cast<int>(cp), &g.width,
                                                  &g.height, &g.xOffset, &g.yOffset);
    if (bmp) {
        g.coverage.assign(bmp, bmp + static_cast<size_t>(g.width) * g.height);
        stbtt_FreeBitmap(bmp, nullptr);
    }
    return g;
}

}  // namespace engine
