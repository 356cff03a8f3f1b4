/*
 * Breaks text into lines and places every glyph of the lines that are kept. The parser first gives
 * each character its size, colour and style; one pass then adds advances and kerning and wraps
 * where the width runs out. After that the lines get their width and height, the vertical mode
 * decides how many are shown, and the last loop aligns them. The reported width, height and line
 * count cover all lines, including those cut off.
 */
#include "engine/ui/TextGenerator.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/Font.h"
#include "engine/ui/RichTextParser.h"

namespace engine {

namespace {
// Everything from the CJK radicals upward counts, so text in those scripts can break between
// characters without spaces.
bool IsWide(char32_t c) {
    return c >= 0x2E80;
}
// Includes the ideographic space but not the no-break space, which therefore holds its neighbours
// together.
bool IsSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == 0x3000;
}
// Punctuation that may not begin a line.
bool NoBreakBefore(char32_t c) {
    static constexpr char32_t kList[] = {U'，', U'。', U'、', U'！', U'？', U'；', U'：', U'）', U'」',
                                         U'』', U'】', U'》', U'〉', U'…',  U'·',  U'”',  U'’',  U'～',
                                         U'%',  U',',  U'.',  U'!',  U'?',  U';',  U':',  U')'};
    for (char32_t k : kList)
        if (k == c) return true;
    return false;
}

// Kerning is kept apart from the advance because a wrap may separate the pair, and then it must be
// taken back.
struct Pending {
    RichTextParser::Char ch;
    float advance;
    float kern = 0;  // the font's kerning toward the character after it on the line
    float Step() const { return advance + kern; }
};
}  // namespace

TextLayout TextGenerator::Generate(std::u32string_view text, const TextGenerationSettings& s) {
    TextLayout out;
    if (!s.font) return out;
    const Font& font = *s.font;
    bool bold = s.fontStyle == FontStyle::Bold || s.fontStyle == FontStyle::BoldAndItalic;
    bool italic = s.fontStyle == FontStyle::Italic || s.fontStyle == FontStyle::BoldAndItalic;
    std::vector<RichTextParser::Char> chars =
        RichTextParser::Parse(text, s.richText, s.color, s.fontSize, bold, italic);

    bool wrap = s.horizontalOverflow == HorizontalWrapMode::Wrap;
    float maxWidth = s.rect.width;
    struct BuiltLine {
        std::vector<Pending> chars;
        float width = 0;
        float maxSize = 0;
    };
    // Starting with one line keeps lines.back() valid and gives empty text the height of one line.
    std::vector<BuiltLine> lines(1);
    // Trailing spaces do not count toward the width, though they stay in the line: two letters and
    // a space, each 10 wide, measure 20. This keeps centred and right-aligned text flush.
    auto finish = [&](BuiltLine& l) {
        float w = 0, trimmed = 0;
        for (auto& p : l.chars) {
            w += p.Step();
            if (!IsSpace(p.ch.codepoint)) trimmed = w;
        }
        l.width = trimmed;
    };
    float lineWidth = 0;
    for (const auto& c : chars) {
        if (c.codepoint == '\r') continue;
        if (c.codepoint == '\n') {
            // An empty line takes its height from the size of the newline itself.
            if (lines.back().maxSize == 0) lines.back().maxSize = c.size;
            lines.emplace_back();
            lineWidth = 0;
            continue;
        }
        // A tab is a fixed four spaces wide; it does not align to tab stops.
        float adv = c.codepoint == '\t' ? font.Advance(' ', c.size) * 4 : font.Advance(c.codepoint, c.size);
        BuiltLine* cur = &lines.back();
        // Kerning belongs to the pair: it moves this character toward the one before it.
        float kern = 0;
        if (!cur->chars.empty()) {
            const Pending& prev = cur->chars.back();
            // Pairs of different sizes are not kerned, nor are tabs.
            if (prev.ch.size == c.size && c.codepoint != '\t' && prev.ch.codepoint != '\t')
                kern = font.Kerning(prev.ch.codepoint, c.codepoint, c.size);
        }
        // The small tolerance absorbs rounding when text fits exactly. A space does not start a
        // wrap and may hang over the edge, and a line's first character is placed even if it is
        // too wide.
        if (wrap && lineWidth + kern + adv > maxWidth + 1e-3f && !IsSpace(c.codepoint) &&
            !cur->chars.empty()) {
            // Break at the last place a line may break: after a space, or around a CJK character.
            int breakAt = -1;
            auto& v = cur->chars;
            // k is the index of the first character to move down; k equal to the size breaks right
            // before c. With "ab cd" at 10 per character and a width of 45, d overflows; k = 4
            // splits a word, k = 3 follows the space, so "c" moves down and d joins it.
            for (int k = static_cast<int>(v.size()); k > 0; --k) {
                char32_t before = v[k - 1].ch.codepoint;
                char32_t after = k < static_cast<int>(v.size()) ? v[k].ch.codepoint : c.codepoint;
                // Skipping this place moves the break further left, so the punctuation takes the
                // character before it along.
                if (NoBreakBefore(after)) continue;
                if (IsSpace(before) || IsWide(before) || IsWide(after)) {
                    breakAt = k;
                    break;
                }
            }
            // A word longer than the line breaks where it overflows.
            if (breakAt <= 0) breakAt = static_cast<int>(v.size());
            BuiltLine next;
            next.chars.assign(v.begin() + breakAt, v.end());
            v.erase(v.begin() + breakAt, v.end());
            // Its partner has moved to the next line, so the kerning between them no longer
            // applies.
            if (!v.empty()) v.back().kern = 0;
            // Spaces at the start of a wrapped line are dropped.
            while (!next.chars.empty() && IsSpace(next.chars.front().ch.codepoint))
                next.chars.erase(next.chars.begin());
            lines.push_back(std::move(next));
            cur = &lines.back();
            lineWidth = 0;
            for (auto& p : cur->chars) lineWidth += p.Step();
        }
        // After a wrap the last character here is still the one kern was measured against. If
        // nothing moved down, c starts the line and kern is unused.
        if (!cur->chars.empty()) {
            cur->chars.back().kern = kern;
            lineWidth += kern;
        }
        cur->chars.push_back({c, adv});
        lineWidth += adv;
    }
    for (auto& l : lines) {
        finish(l);
        for (auto& p : l.chars) l.maxSize = std::max(l.maxSize, p.ch.size);
        // Reached by an empty last line, such as the one after a final newline.
        if (l.maxSize == 0) l.maxSize = s.fontSize;
    }

    // Vertical extent of every line; then which lines the rectangle keeps.
    float spacing = s.lineSpacing;
    std::vector<float> heights;
    float total = 0, widest = 0;
    for (auto& l : lines) {
        // The largest character on the line decides its height.
        float h = font.LineHeight(l.maxSize) * spacing;
        heights.push_back(h);
        total += h;
        widest = std::max(widest, l.width);
    }
    out.width = widest;
    out.height = total;
    out.totalLineCount = static_cast<int>(lines.size());
    size_t shown = lines.size();
    // Only whole lines are kept, up to the first that does not fit: three lines of 20 in a height
    // of 50 show two, while out.height stays 60.
    if (s.verticalOverflow == VerticalWrapMode::Truncate) {
        float used = 0;
        shown = 0;
        for (float h : heights) {
            if (used + h > s.rect.height + 1e-3f) break;
            used += h;
            ++shown;
        }
    }
    float blockHeight = 0;
    for (size_t i = 0; i < shown; ++i) blockHeight += heights[i];

    // Relies on TextAnchor listing three columns per row: MiddleRight is 5, so column 2 and row 1.
    int a = static_cast<int>(s.alignment);
    int col = a % 3, row = a / 3;
    // The y axis points up, so lines go down from top. With yMax 50, height 100 and a block of 40,
    // the middle row starts at 50 - 30 = 20.
    float top = row == 0   ? s.rect.yMax()
                : row == 1 ? s.rect.yMax() - (s.rect.height - blockHeight) / 2
                           : s.rect.yMin() + blockHeight;
    for (size_t i = 0; i < shown; ++i) {
        const BuiltLine& l = lines[i];
        TextLayout::Line line;
        line.firstGlyph = static_cast<int>(out.glyphs.size());
        line.glyphCount = static_cast<int>(l.chars.size());
        line.width = l.width;
        line.height = heights[i];
        line.top = top;
        // Using the ascent of the largest size puts characters of mixed sizes on one baseline.
        line.baseline = top - font.Ascent(l.maxSize);
        float x = col == 0   ? s.rect.xMin()
                  : col == 1 ? s.rect.xMin() + (s.rect.width - l.width) / 2
                             : s.rect.xMax() - l.width;
        for (auto& p : l.chars) {
            out.glyphs.push_back({p.ch.codepoint,
                                  {x, line.baseline},
                                  p.Step(),
                                  p.ch.size,
                                  p.ch.color,
                                  p.ch.bold,
                                  p.ch.italic});
            x += p.Step();
        }
        out.lines.push_back(line);
        top -= heights[i];
    }
    return out;
}

}  // namespace engine
