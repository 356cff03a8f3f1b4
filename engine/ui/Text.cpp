/*
 * Lays out and measures a label on demand from its current fields, so nothing has to be marked as
 * changed after an edit. Each query builds its settings and goes through Cached, which runs the
 * generator only if the text or a setting differs from that cache's last run. Layout, width and
 * height have a cache each, because their differing settings would keep evicting one another from
 * a shared one.
 */
#include "engine/ui/Text.h"

#include <limits>

#include "engine/core/Reflect.h"
#include "engine/graphics/GraphicsResources.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextGenerator.h"
#include "engine/ui/Utf8.h"

namespace engine {

VESKO_REGISTER(Text);

void Text::Reflect(TypeBuilder<Text>& t) {
    t.Field("text", &Text::text)
        .Field("font", &Text::font)
        .Field("fontSize", &Text::fontSize)
        .Field("fontStyle", &Text::fontStyle)
        .Field("lineSpacing", &Text::lineSpacing)
        .Field("supportRichText", &Text::supportRichText)
        .Field("alignment", &Text::alignment)
        .Field("alignByGeometry", &Text::alignByGeometry)
        .Field("horizontalOverflow", &Text::horizontalOverflow)
        .Field("verticalOverflow", &Text::verticalOverflow);
}

std::shared_ptr<Font> Text::GetFont() const {
    if (font) return font;
    if (!resolvedFont_) resolvedFont_ = GraphicsResources::Install().DefaultFont();
    return resolvedFont_;
}

TextGenerationSettings Text::GetGenerationSettings(Rect rect) const {
    TextGenerationSettings s;
    // A bare pointer is enough here: font or resolvedFont_ keeps the object alive after the
    // temporary is gone.
    s.font = GetFont().get();
    // Zero and negative sizes become 1.
    s.fontSize = static_cast<float>(fontSize > 0 ? fontSize : 1);
    s.fontStyle = fontStyle;
    s.color = color;
    s.lineSpacing = lineSpacing;
    s.richText = supportRichText;
    s.alignment = alignment;
    s.horizontalOverflow = horizontalOverflow;
    s.verticalOverflow = verticalOverflow;
    s.rect = rect;
    return s;
}

namespace {
// Compares every setting; one added later must be compared here too, or changing it would return a
// stale layout. Fonts are compared by address.
bool Same(const TextGenerationSettings& a, const TextGenerationSettings& b) {
    return a.font == b.font && a.fontSize == b.fontSize && a.fontStyle == b.fontStyle && a.color == b.color &&
           a.lineSpacing == b.lineSpacing && a.richText == b.richText && a.alignment == b.alignment &&
           a.horizontalOverflow == b.horizontalOverflow && a.verticalOverflow == b.verticalOverflow &&
           a.rect == b.rect;
}
}  // namespace

// The returned reference points into the cache, so its contents change when a later query
// regenerates it.
const TextLayout& Text::Cached(Cache& cache, const TextGenerationSettings& s) const {
    if (cache.valid && cache.text == text && Same(cache.settings, s)) return cache.layout;
    cache.layout = TextGenerator::Generate(Utf8::Decode(text), s);
    cache.text = text;
    cache.settings = s;
    cache.valid = true;
    return cache.layout;
}

const TextLayout& Text::layout() const {
    RectTransform* rt = rectTransform();
    return Cached(layoutCache_, GetGenerationSettings(rt ? rt->rect() : Rect{}));
}

// Left alignment keeps the infinite width out of the glyph positions. Fixing alignment and colour
// also means that changing them does not force a new measurement.
float Text::preferredWidth() const {
    TextGenerationSettings s = GetGenerationSettings({0, 0, std::numeric_limits<float>::infinity(), 0});
    s.horizontalOverflow = HorizontalWrapMode::Overflow;
    s.verticalOverflow = VerticalWrapMode::Overflow;
    s.alignment = TextAnchor::UpperLeft;
    s.color = Color::white();
    return Cached(widthCache_, s).width;
}

// The label's own horizontal mode is kept, so under Wrap the height depends on the current width.
float Text::preferredHeight() const {
    RectTransform* rt = rectTransform();
    float w = rt ? rt->rect().width : 0;
    TextGenerationSettings s = GetGenerationSettings({0, 0, w, 0});
    s.verticalOverflow = VerticalWrapMode::Overflow;
    s.alignment = TextAnchor::UpperLeft;
    s.color = Color::white();
    return Cached(heightCache_, s).height;
}

}  // namespace engine
