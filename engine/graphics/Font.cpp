/*
 * Opens a font from memory and answers measuring, shaping and drawing requests from it. Open
 * checks the data and sets up FreeType and HarfBuzz over the same bytes; FreeType supplies
 * metrics, advances and bitmaps, HarfBuzz kerning and shaped runs. Advances and kerning are cached
 * in font units and scaled to the asked size on the way out, so one entry serves every size. The
 * mutex guards the caches and the library objects, which hold changing state, while the vertical
 * metrics are fixed once Open returns.
 */
#include "engine/graphics/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include <hb-ot.h>
#include <hb.h>

#include <array>
#include <climits>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include "engine/core/Resources.h"

namespace engine {

namespace {
// Beyond this a single glyph's bitmap would be megabytes; nothing on a phone draws it.
constexpr float kMaxRenderSize = 1024.f;

// FreeType's own messages, from its list of errors: FT_Error_String has them only in
// builds with error strings compiled in, which the system library is not.
struct FreeTypeMessage {
    int code;
    const char* text;
};
#undef FTERRORS_H_
// Including FreeType's error header again with these macros turns its list into table rows; the
// guard is undefined above so that the header is read a second time.
#define FT_ERRORDEF(e, v, s) {v, s},
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST \
    { 0, nullptr }        \
    }                     \
    ;
constexpr FreeTypeMessage kFreeTypeMessages[] =
#include FT_ERRORS_H

    std::string FreeTypeError(FT_Error e) {
    const int code = FT_ERROR_BASE(e);
    const char* text = FT_Error_String(e);
    for (const FreeTypeMessage* m = kFreeTypeMessages; !text && m->text; ++m)
        if (m->code == code) text = m->text;
    if (!text) return "FreeType error " + std::to_string(e);
    // Reads past the end of the data or its tables: what a cut or damaged file gives.
    if (code >= FT_Err_Invalid_Stream_Seek && code <= FT_Err_Invalid_Frame_Read)
        return std::string("the file is cut short or damaged (") + text + ")";
    return text;
}
}  // namespace

// Holds the font's data and both libraries' views of it. It must stay at one address, because both
// keep pointers into bytes.
struct Font::Impl {
    std::string bytes;  // FreeType and HarfBuzz read the font in place
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    hb_blob_t* blob = nullptr;
    hb_face_t* hbFace = nullptr;
    hb_font_t* hbFont = nullptr;
    float unitsPerEm = 1;
    int ascent = 0, descent = 0, lineGap = 0;
    // A face holds its current size and glyph: labels on several threads take turns.
    mutable std::mutex mutex;
    // Advances in font units: a flat table for the common range, a map for the rest.
    mutable std::array<int, 256> latin{};
    // A separate flag, because 0 is a valid advance and cannot mean unmeasured.
    mutable std::array<bool, 256> latinKnown{};
    mutable std::unordered_map<char32_t, int> others;
    mutable std::unordered_map<std::uint64_t, int> kerning;  // (left << 32 | right) -> font units

    // Runs for a half-opened font too when Open throws, hence the null checks. Each object goes
    // before what it was made from, and bytes outlives them all, as members are destroyed after
    // this body.
    ~Impl() {
        if (hbFont) hb_font_destroy(hbFont);
        if (hbFace) hb_face_destroy(hbFace);
        if (blob) hb_blob_destroy(blob);
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }

    // The bitmap of the glyph in the face's slot after FT_Load_Glyph.
    GlyphBitmap RenderLoaded() const {
        GlyphBitmap g;
        FT_GlyphSlot slot = face->glyph;
        // A glyph stored as a bitmap is used as it is; an outline is rendered first. Failure gives
        // an empty bitmap.
        if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
            return g;
        const FT_Bitmap& bm = slot->bitmap;
        if (bm.pixel_mode != FT_PIXEL_MODE_GRAY && bm.pixel_mode != FT_PIXEL_MODE_MONO) return g;
        g.width = static_cast<int>(bm.width);
        g.height = static_cast<int>(bm.rows);
        g.xOffset = slot->bitmap_left;
        // FreeType counts up from the baseline; the negation makes y run down, so a top 12 pixels
        // above it gives -12.
        g.yOffset = -slot->bitmap_top;
        g.coverage.resize(static_cast<size_t>(g.width) * g.height);
        for (int y = 0; y < g.height; ++y) {
            const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
            for (int x = 0; x < g.width; ++x) {
                // One-bit rows hold eight pixels a byte, leftmost in the high bit: x = 10 reads
                // byte 1, shifted right by 5.
                std::uint8_t v = bm.pixel_mode == FT_PIXEL_MODE_GRAY
                                     ? row[x]
                                     : ((row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0);
                g.coverage[static_cast<size_t>(y) * g.width + x] = v;
            }
        }
        return g;
    }

    bool SetSize(float size) const {
        if (!(size > 0 && size <= kMaxRenderSize)) return false;
        // Sizes are in 64ths of a point, and at 72 dpi a point is a pixel: 12.5 becomes 800. The
        // size stays on the shared face, so callers hold the mutex.
        return FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(size * 64)), 72, 72) == 0;
    }
};

Font::Font(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Font::~Font() = default;

std::unique_ptr<Font::Impl> Font::Open(std::string bytes, int faceIndex, const std::string& label) {
    auto impl = std::make_unique<Impl>();
    impl->bytes = std::move(bytes);
    if (impl->bytes.size() < 12) throw ResourceError("'" + label + "' is not a font: too short");
    // Keeps the casts below from truncating: FreeType takes the length as a signed long, HarfBuzz
    // as an unsigned int.
    if (impl->bytes.size() > static_cast<size_t>(LONG_MAX) || impl->bytes.size() > UINT_MAX)
        throw ResourceError("'" + label + "' is not a font: too large");
    if (faceIndex < 0) throw ResourceError("'" + label + "' has no font face " + std::to_string(faceIndex));
    if (FT_Error e = FT_Init_FreeType(&impl->library))
        throw ResourceError("'" + label + "': FreeType cannot start: " + FreeTypeError(e));
    auto* data = reinterpret_cast<const FT_Byte*>(impl->bytes.data());
    if (FT_Error e = FT_New_Memory_Face(impl->library, data, static_cast<FT_Long>(impl->bytes.size()),
                                        faceIndex, &impl->face)) {
        impl->face = nullptr;
        if (e == FT_Err_Invalid_Argument && faceIndex > 0)
            throw ResourceError("'" + label + "' has no font face " + std::to_string(faceIndex));
        throw ResourceError("'" + label + "' is not a font: " + FreeTypeError(e));
    }
    FT_Face f = impl->face;
    // The metrics divide by units per em, so zero must not get through.
    if (!FT_IS_SCALABLE(f) || f->units_per_EM == 0)
        throw ResourceError("'" + label + "' is not a scalable font (an outline TrueType or OpenType face)");
    if (FT_Select_Charmap(f, FT_ENCODING_UNICODE) != 0)
        throw ResourceError("'" + label + "' has no Unicode character map");
    impl->unitsPerEm = static_cast<float>(f->units_per_EM);
    impl->ascent = f->ascender;
    impl->descent = f->descender;
    // With ascender 800, descender -200 and height 1200 the gap is 200; a height below 1000 would
    // make it negative and counts as no gap.
    impl->lineGap = f->height - (f->ascender - f->descender);
    if (impl->lineGap < 0) impl->lineGap = 0;

    // HarfBuzz reads bytes in place, with no copy and no release callback, so the buffer must not
    // change while the font lives.
    impl->blob = hb_blob_create(impl->bytes.data(), static_cast<unsigned>(impl->bytes.size()),
                                HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    impl->hbFace = hb_face_create(impl->blob, static_cast<unsigned>(faceIndex));
    impl->hbFont = hb_font_create(impl->hbFace);
    // Positions come back in font units and are scaled per label size.
    hb_font_set_scale(impl->hbFont, f->units_per_EM, f->units_per_EM);
    return impl;
}

std::shared_ptr<Font> Font::FromBytes(std::string bytes, int faceIndex, std::string name) {
    std::shared_ptr<Font> f(new Font(Open(std::move(bytes), faceIndex, name)));
    f->name = std::move(name);
    return f;
}

std::shared_ptr<Font> Font::Load(const std::filesystem::path& file, int faceIndex) {
    std::shared_ptr<Font> f(new Font(Open(ReadFileBytes(file), faceIndex, file.string())));
    f->name = file.stem().string();
    return f;
}

int Font::AdvanceUnits(char32_t cp) const {
    Impl& m = *impl_;
    // Runs under the lock taken below. A character the font lacks has index 0 and so gets the
    // missing glyph's advance; a failure counts as 0 and is cached.
    auto measure = [&] {
        FT_Fixed adv = 0;
        FT_UInt glyph = FT_Get_Char_Index(m.face, cp);
        if (FT_Get_Advance(m.face, glyph, FT_LOAD_NO_SCALE, &adv) != 0) adv = 0;
        return static_cast<int>(adv);
    };
    std::lock_guard lock(m.mutex);
    if (cp < 256) {
        if (!m.latinKnown[cp]) {
            m.latin[cp] = measure();
            m.latinKnown[cp] = true;
        }
        return m.latin[cp];
    }
    auto it = m.others.find(cp);
    if (it != m.others.end()) return it->second;
    int adv = measure();
    m.others.emplace(cp, adv);
    return adv;
}

float Font::Advance(char32_t cp, float size) const {
    // For example, 500 units at size 32 with 1000 units per em make 16 pixels.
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
    std::lock_guard lock(impl_->mutex);
    return FT_Get_Char_Index(impl_->face, cp) != 0;
}

float Font::Kerning(char32_t left, char32_t right, float size) const {
    Impl& m = *impl_;
    const std::uint64_t key = (static_cast<std::uint64_t>(left) << 32) | right;
    int units = 0;
    {
        std::lock_guard lock(m.mutex);
        auto it = m.kerning.find(key);
        if (it != m.kerning.end()) {
            units = it->second;
        } else {
            // The pair shaped alone: what the first glyph's advance differs from its own.
            hb_buffer_t* buf = hb_buffer_create();
            const std::uint32_t pair[2] = {left, right};
            hb_buffer_add_utf32(buf, pair, 2, 0, 2);
            hb_buffer_guess_segment_properties(buf);
            hb_buffer_set_direction(buf, HB_DIRECTION_LTR);
            hb_shape(m.hbFont, buf, nullptr, 0);
            unsigned n = 0;
            hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
            hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, nullptr);
            // Two glyphs for two characters: anything else (a ligature) is not a kerning pair.
            if (n == 2 && info[0].cluster == 0 && info[1].cluster == 1)
                units = pos[0].x_advance - hb_font_get_glyph_h_advance(m.hbFont, info[0].codepoint);
            hb_buffer_destroy(buf);
            // Zero is stored too, so a pair without kerning is shaped once.
            m.kerning.emplace(key, units);
        }
    }
    // A pair whose first glyph advances 560 units, against 600 alone, gives -40, or -2 pixels at
    // size 50 with 1000 units per em.
    return units * size / m.unitsPerEm;
}

std::vector<Font::ShapedGlyph> Font::Shape(std::u32string_view text, float size) const {
    std::vector<ShapedGlyph> out;
    if (text.empty() || text.size() > INT_MAX) return out;
    Impl& m = *impl_;
    hb_buffer_t* buf = hb_buffer_create();
    hb_buffer_add_utf32(buf, reinterpret_cast<const std::uint32_t*>(text.data()),
                        static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
    hb_buffer_guess_segment_properties(buf);
    // Overrides the guessed direction, so right-to-left scripts are also laid out left to right;
    // the guess still supplies the script and language.
    hb_buffer_set_direction(buf, HB_DIRECTION_LTR);
    {
        std::lock_guard lock(m.mutex);
        hb_shape(m.hbFont, buf, nullptr, 0);
    }
    unsigned n = 0;
    hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, nullptr);
    const float scale = size / m.unitsPerEm;
    out.reserve(n);
    // Clusters are indices into text: if the first two of three characters merge into a ligature,
    // the two glyphs have clusters 0 and 2.
    for (unsigned i = 0; i < n; ++i)
        out.push_back({info[i].codepoint, info[i].cluster, pos[i].x_advance * scale, pos[i].x_offset * scale,
                       pos[i].y_offset * scale});
    hb_buffer_destroy(buf);
    return out;
}

GlyphBitmap Font::RenderGlyph(char32_t cp, float size) const {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->SetSize(size)) return {};
    FT_UInt glyph = FT_Get_Char_Index(impl_->face, cp);
    // Index 0 is not refused, so an unsupported character draws the font's missing glyph.
    if (FT_Load_Glyph(impl_->face, glyph, FT_LOAD_DEFAULT) != 0) return {};
    return impl_->RenderLoaded();
}

GlyphBitmap Font::RenderGlyphIndex(std::uint32_t glyphIndex, float size) const {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->SetSize(size)) return {};
    // Indices from Shape fit here because both libraries opened the same face of the same bytes;
    // anything past the glyph count gives an empty bitmap.
    if (glyphIndex >= static_cast<std::uint32_t>(impl_->face->num_glyphs)) return {};
    if (FT_Load_Glyph(impl_->face, glyphIndex, FT_LOAD_DEFAULT) != 0) return {};
    return impl_->RenderLoaded();
}

}  // namespace engine
