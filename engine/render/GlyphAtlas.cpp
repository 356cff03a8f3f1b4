/*
 * Packs rendered glyphs into one coverage buffer and remembers where each one went. Get looks up
 * font, code point and whole-pixel size; on a miss it renders the glyph, copies it to the right
 * end of the current shelf and caches its entry. When no shelf fits, Reset wipes pixels and
 * entries together, so an entry reference must be used before the next Get.
 */
#include "engine/render/GlyphAtlas.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/Font.h"

namespace engine {

namespace {
// Empty texels left to the right of and above each glyph, so that neighbours never touch.
constexpr int kPad = 2;
constexpr int kSolid = 4;  // the solid patch in the lower left corner
}  // namespace

GlyphAtlas::GlyphAtlas(int size) : size_(size) {
    Reset();
}

void GlyphAtlas::Reset() {
    pixels_.assign(static_cast<size_t>(size_) * size_, 0);
    for (int y = 0; y < kSolid; ++y)
        for (int x = 0; x < kSolid; ++x) pixels_[static_cast<size_t>(y) * size_ + x] = 255;
    entries_.clear();
    // The first glyph goes beside the solid patch, at x = 6. Counting the patch as 4 high puts the
    // next shelf at y = 6 or above, clear of it.
    shelfX_ = kSolid + kPad;
    shelfY_ = 0;
    shelfHeight_ = kSolid;
    ++version_;
}

Rect GlyphAtlas::solidUV() const {
    // The patch's centre with zero size: at 2048 pixels, 2 / 2048 on both axes, so all corners of
    // a quad read the same full texel.
    float c = (kSolid / 2.0f) / size_;
    return {c, c, 0, 0};
}

const GlyphAtlas::Entry& GlyphAtlas::Get(const Font& font, char32_t codepoint, float pixelSize) {
    // Sizes that round alike share one bitmap: 15.6 and 16.3 both use 16.
    int px = std::clamp(static_cast<int>(std::lround(pixelSize)), 1, 256);
    auto key = std::make_tuple(&font, codepoint, px);
    if (auto it = entries_.find(key); it != entries_.end()) return it->second;

    GlyphBitmap g = font.RenderGlyph(codepoint, static_cast<float>(px));
    // A glyph too big for the atlas is cached as an empty one, which draws nothing.
    if (g.width + kPad > size_ || g.height + kPad > size_) g = {};
    if (shelfX_ + g.width + kPad > size_) {
        shelfY_ += shelfHeight_ + kPad;
        shelfX_ = 0;
        shelfHeight_ = 0;
    }
    if (shelfY_ + g.height + kPad > size_) {
        Reset();
        return Get(font, codepoint, pixelSize);
    }
    int x0 = shelfX_, y0 = shelfY_;
    // The bitmap's rows run top down; the atlas keeps the bottom row first, like textures.
    for (int row = 0; row < g.height; ++row) {
        int ay = y0 + (g.height - 1 - row);
        std::copy_n(g.coverage.begin() + static_cast<long>(row) * g.width, g.width,
                    pixels_.begin() + static_cast<long>(ay) * size_ + x0);
    }
    shelfX_ += g.width + kPad;
    shelfHeight_ = std::max(shelfHeight_, g.height);
    // A blank glyph changes no pixels, so it needs no new upload.
    if (g.width > 0) ++version_;

    Entry e;
    float s = static_cast<float>(size_);
    e.uv = {x0 / s, y0 / s, g.width / s, g.height / s};
    e.width = g.width;
    e.height = g.height;
    e.xOffset = g.xOffset;
    e.yOffset = g.yOffset;
    e.pixelSize = static_cast<float>(px);
    return entries_.emplace(key, e).first->second;
}

}  // namespace engine
