#pragma once
// A label: text (rich-text markup optional) in a font, size, style and colour, aligned
// in its rectangle, wrapped or overflowing. Its preferred size is measured with the
// real font; without one named it uses the runtime's default (CJK) font.

#include <memory>
#include <string>

#include "engine/graphics/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextGenerationSettings.h"
#include "engine/ui/TextLayout.h"

namespace engine {

class Text : public Graphic {
    VESKO_TYPE(Text, Graphic)
public:
    static void Reflect(TypeBuilder<Text>& t);

    std::string text;
    std::shared_ptr<Font> font;
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    float lineSpacing = 1;
    bool supportRichText = true;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool alignByGeometry = false;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;

    void SetText(std::string value) { text = std::move(value); }
    // The font in use: `font`, else the default one.
    std::shared_ptr<Font> GetFont() const;

    // The widest line without wrapping, and the height of the text wrapped to the
    // rectangle's width; markup takes no room.
    float preferredWidth() const override;
    float preferredHeight() const override;
    // The text laid out in the current rectangle.
    const TextLayout& layout() const;
    TextGenerationSettings GetGenerationSettings(Rect rect) const;

private:
    struct Cache {
        std::string text;
        TextGenerationSettings settings;
        bool valid = false;
        TextLayout layout;
    };
    const TextLayout& Cached(Cache& cache, const TextGenerationSettings& s) const;

    mutable std::shared_ptr<Font> resolvedFont_;
    mutable Cache layoutCache_, widthCache_, heightCache_;
};

}  // namespace engine
