/*
 * Splits marked-up text into characters that each carry their own colour, size, bold and italic
 * state. Parse first cuts the text into plain runs and tags, using ReadTag, then pairs closing
 * with opening tags on a stack, and last walks the tokens in order: a paired tag changes the
 * current style, anything else is copied out from its source span. The tokens cover the text
 * without gaps, so a tag left unpaired shows up as written.
 */
#include "engine/ui/RichTextParser.h"

#include <cmath>
#include <string>

namespace engine {

namespace {
struct NamedColor {
    const char* name;
    unsigned rgb;
};
// Colours are 0xRRGGBB without alpha. Names are compared exactly, so they match in lower case
// only.
constexpr NamedColor kNamed[] = {
    {"aqua", 0x00ffff},   {"black", 0x000000},     {"blue", 0x0000ff},    {"brown", 0xa52a2a},
    {"cyan", 0x00ffff},   {"darkblue", 0x0000a0},  {"fuchsia", 0xff00ff}, {"green", 0x008000},
    {"grey", 0x808080},   {"lightblue", 0xadd8e6}, {"lime", 0x00ff00},    {"magenta", 0xff00ff},
    {"maroon", 0x800000}, {"navy", 0x000080},      {"olive", 0x808000},   {"orange", 0xffa500},
    {"purple", 0x800080}, {"red", 0xff0000},       {"silver", 0xc0c0c0},  {"teal", 0x008080},
    {"white", 0xffffff},  {"yellow", 0xffff00},
};

int HexDigit(char32_t c) {
    if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
    return -1;
}

enum class Kind { B, I, Size, Color, Material };

// Either a run of plain text or one tag. The size and colour carry a value only for an opening tag
// of that kind.
struct Token {
    bool isTag = false;
    bool closing = false;
    bool active = false;  // a tag matched with its partner
    Kind kind = Kind::B;
    float size = 0;
    Color color;
    size_t begin = 0, end = 0;  // the source span
};

bool ParseSize(std::u32string_view v, float& out) {
    if (v.empty()) return false;
    std::string s;
    for (char32_t c : v) {
        // Signs, exponents and spaces are refused here, which leaves the whole tag in the text.
        if (!((c >= '0' && c <= '9') || c == '.')) return false;
        s.push_back(static_cast<char>(c));
    }
    out = std::stof(s);
    return out > 0 && std::isfinite(out);
}

// Reads the tag at text[pos] == '<'; false when it is not markup.
bool ReadTag(std::u32string_view text, size_t pos, Token& t) {
    // The first closing bracket ends the tag, whatever stands before it; a body that is then no
    // known tag makes the read fail.
    size_t close = text.find(U'>', pos + 1);
    if (close == std::u32string_view::npos) return false;
    std::u32string_view body = text.substr(pos + 1, close - pos - 1);
    t.isTag = true;
    t.begin = pos;
    t.end = close + 1;
    if (!body.empty() && body[0] == '/') {
        t.closing = true;
        body.remove_prefix(1);
    }
    std::u32string_view name = body, value;
    if (size_t eq = body.find(U'='); eq != std::u32string_view::npos) {
        name = body.substr(0, eq);
        value = body.substr(eq + 1);
        // A closing tag takes no value.
        if (t.closing) return false;
    }
    auto is = [&](const char* n) {
        size_t k = 0;
        for (; n[k]; ++k)
            if (k >= name.size() || name[k] != static_cast<char32_t>(n[k])) return false;
        // The name must end here as well, or a longer word that begins with a tag name would
        // match.
        return k == name.size();
    };
    if (is("b") && value.empty())
        t.kind = Kind::B;
    else if (is("i") && value.empty())
        t.kind = Kind::I;
    else if (is("size")) {
        t.kind = Kind::Size;
        if (!t.closing && !ParseSize(value, t.size)) return false;
    } else if (is("color")) {
        t.kind = Kind::Color;
        if (!t.closing && !RichTextParser::ParseColor(value, t.color)) return false;
    } else if (is("material")) {
        // The value must be present but is not kept, as it has no effect on the characters.
        t.kind = Kind::Material;
        if (!t.closing && value.empty()) return false;
    } else {
        return false;
    }
    if (!t.closing && (t.kind == Kind::Size || t.kind == Kind::Color || t.kind == Kind::Material) &&
        value.empty())
        return false;
    return true;
}
}  // namespace

bool RichTextParser::ParseColor(std::u32string_view v, Color& out) {
    if (!v.empty() && v[0] == '#') {
        // The lengths include the hash sign: six digits, or eight with alpha.
        if (v.size() != 7 && v.size() != 9) return false;
        int d[8];
        // All digits are checked before the colour is written, so a bad one leaves the output
        // untouched.
        for (size_t k = 1; k < v.size(); ++k)
            if ((d[k - 1] = HexDigit(v[k])) < 0) return false;
        // Two digits make one channel: 80 is 8 * 16 + 0 = 128, and 128 / 255 is about 0.5.
        out.r = (d[0] * 16 + d[1]) / 255.f;
        out.g = (d[2] * 16 + d[3]) / 255.f;
        out.b = (d[4] * 16 + d[5]) / 255.f;
        out.a = v.size() == 9 ? (d[6] * 16 + d[7]) / 255.f : 1.f;
        return true;
    }
    for (auto& n : kNamed) {
        size_t k = 0;
        for (; n.name[k]; ++k)
            if (k >= v.size() || v[k] != static_cast<char32_t>(n.name[k])) break;
        // Both must end together; otherwise "dark" would pass for the start of "darkblue".
        if (n.name[k] == 0 && k == v.size()) {
            out = {((n.rgb >> 16) & 0xff) / 255.f, ((n.rgb >> 8) & 0xff) / 255.f, (n.rgb & 0xff) / 255.f,
                   1.f};
            return true;
        }
    }
    return false;
}

std::vector<RichTextParser::Char> RichTextParser::Parse(std::u32string_view text, bool richText, Color color,
                                                        float size, bool bold, bool italic) {
    std::vector<Char> out;
    // Each source character is emitted at most once, so this capacity is enough.
    out.reserve(text.size());
    if (!richText || text.find(U'<') == std::u32string_view::npos) {
        for (char32_t c : text) out.push_back({c, color, size, bold, italic});
        return out;
    }
    // Tags first, then pair each closing tag with the innermost open one of its kind.
    std::vector<Token> tokens;
    size_t plainStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '<') continue;
        Token t;
        // A failed read skips just this one bracket, so a real tag that follows a stray bracket is
        // still found.
        if (!ReadTag(text, i, t)) continue;
        if (plainStart < i) tokens.push_back({false, false, false, Kind::B, 0, {}, plainStart, i});
        tokens.push_back(t);
        // The loop's own increment then lands on the first character after the tag.
        i = t.end - 1;
        plainStart = t.end;
    }
    if (plainStart < text.size())
        tokens.push_back({false, false, false, Kind::B, 0, {}, plainStart, text.size()});
    // Indices of opening tags still waiting for a partner, innermost last.
    std::vector<size_t> open;
    for (size_t k = 0; k < tokens.size(); ++k) {
        Token& t = tokens[k];
        if (!t.isTag) continue;
        if (!t.closing) {
            open.push_back(k);
        } else if (!open.empty() && tokens[open.back()].kind == t.kind) {
            tokens[open.back()].active = true;
            t.active = true;
            open.pop_back();
        }
    }
    // The base style lies at the bottom of each stack. Paired tags are properly nested, so a pop
    // removes what its own partner pushed and never the base.
    std::vector<Color> colors{color};
    std::vector<float> sizes{size};
    // Depths rather than flags keep nested bold on until the outer tag closes; a bold base counts
    // as one level that no tag can remove.
    int boldDepth = bold ? 1 : 0, italicDepth = italic ? 1 : 0;
    for (const Token& t : tokens) {
        if (t.isTag && t.active) {
            int d = t.closing ? -1 : 1;
            switch (t.kind) {
                case Kind::B:
                    boldDepth += d;
                    break;
                case Kind::I:
                    italicDepth += d;
                    break;
                case Kind::Size:
                    if (t.closing)
                        sizes.pop_back();
                    else
                        sizes.push_back(t.size);
                    break;
                case Kind::Color:
                    if (t.closing)
                        colors.pop_back();
                    else
                        colors.push_back(t.color);
                    break;
                case Kind::Material:
                    // The pair is dropped from the output without changing the style.
                    break;
            }
            continue;
        }
        // Plain runs and unpaired tags both end up here and take the style in force around them.
        for (size_t i = t.begin; i < t.end; ++i)
            out.push_back({text[i], colors.back(), sizes.back(), boldDepth > 0, italicDepth > 0});
    }
    return out;
}

}  // namespace engine
