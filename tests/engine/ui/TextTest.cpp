// Labels measured with the real CJK font: preferred sizes, markup that takes no room,
// markup that is shown as written, wrapping and alignment.

#include "TestFiles.h"
#include "UiTestSupport.h"
#include "engine/core/Resources.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/GraphicsResources.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextGenerator.h"

using namespace engine;

namespace {

class Labels : public uitest::UiTest {
protected:
    void SetUp() override {
        Start(1080, 1920);
        canvas = MakeCanvas("Canvas");
        label = Make<Text>(canvas, "Label", {0, 0}, {300, 200});
        label->fontSize = 30;
    }
    float Width(const std::string& s) {
        label->text = s;
        return label->preferredWidth();
    }
    GameObject* canvas = nullptr;
    Text* label = nullptr;
};

}  // namespace

TEST_F(Labels, ChineseTextHasAPositiveWidthThatGrowsWithIt) {
    float two = Width("你好");
    float four = Width("你好世界");
    EXPECT_GT(two, 0);
    EXPECT_GT(four, two);
    // CJK glyphs of this font are one em wide: the width is the character count times the size.
    EXPECT_NEAR(two, 2 * 30, 1.5);
    EXPECT_NEAR(four, 4 * 30, 3);
    EXPECT_GT(Width("第 12 关"), Width("第 1 关"));
    EXPECT_GT(label->GetFont()->LineHeight(30), 30);
    EXPECT_NEAR(label->preferredHeight(), label->GetFont()->LineHeight(30), 1e-3) << "one line";
}

TEST_F(Labels, MarkupTakesNoRoomUnlessItIsNotMarkup) {
    float plain = Width("你好世界 coins");
    struct Case {
        const char* text;
        bool sameAsPlain;
    };
    const Case cases[] = {
        {"<color=#FF0000>你好</color>世界 coins", true},
        {"<color=#ff000080>你好世界</color> coins", true},
        {"<color=red>你好</color><b>世界</b> <i>coins</i>", true},
        {"<b><i>你好世界 coins</i></b>", true},
        {"<size=30>你好世界</size> coins", true},
        {"<material=2>你好世界</material> coins", true},
        // Shown as written: unknown, unclosed, badly nested, a bad value.
        {"<foo>你好世界</foo> coins", false},
        {"<b>你好世界 coins", false},
        {"<b><i>你好世界</b></i> coins", false},
        {"<color=#12>你好世界</color> coins", false},
        {"<size=big>你好世界</size> coins", false},
    };
    for (const Case& c : cases) {
        float w = Width(c.text);
        if (c.sameAsPlain)
            EXPECT_NEAR(w, plain, 1e-3) << c.text;
        else
            EXPECT_GT(w, plain + 10) << c.text;
    }
    // A larger size tag makes its part wider; without rich text every tag is text.
    EXPECT_GT(Width("<size=60>你好</size>世界 coins"), plain + 50);
    label->supportRichText = false;
    EXPECT_GT(Width("<b>你好世界</b> coins"), plain + 10);

    // Colours reach the glyphs of the laid-out text.
    label->supportRichText = true;
    label->horizontalOverflow = HorizontalWrapMode::Overflow;
    label->text = "<color=#00FF00>你</color>好";
    const TextLayout& l = label->layout();
    ASSERT_EQ(l.glyphs.size(), 2u);
    EXPECT_EQ(l.glyphs[0].color, (Color{0, 1, 0, 1}));
    EXPECT_EQ(l.glyphs[1].color, Color::white());
}

TEST_F(Labels, WrappingLineSpacingAlignmentAndTruncation) {
    auto* rt = static_cast<RectTransform*>(label->transform());
    rt->SetSizeDelta({100, 200});  // three CJK characters per line at size 30
    label->text = "一二三四五六七";
    float line = label->GetFont()->LineHeight(30);
    EXPECT_NEAR(label->preferredHeight(), 3 * line, 1e-3);
    EXPECT_NEAR(label->preferredWidth(), 7 * 30, 3) << "the preferred width does not wrap";
    label->lineSpacing = 1.5f;
    EXPECT_NEAR(label->preferredHeight(), 3 * line * 1.5f, 1e-3);
    label->lineSpacing = 1;

    // Latin text breaks between words, not inside them; a closing full stop stays on its line.
    label->text = "hello world again";
    const TextLayout& words = label->layout();
    ASSERT_GE(words.lines.size(), 2u);
    EXPECT_EQ(words.glyphs[words.lines[1].firstGlyph].codepoint, U'w');
    label->text = "一二三。";
    EXPECT_EQ(label->layout().lines[0].glyphCount, 2) << "the last character moves down with the stop";

    // Alignment places lines in the rectangle; truncation drops lines that do not fit.
    label->text = "一二";
    label->alignment = TextAnchor::MiddleRight;
    const TextLayout& mid = label->layout();
    EXPECT_NEAR(mid.glyphs.back().position.x + mid.glyphs.back().advance, rt->rect().xMax(), 1e-3);
    EXPECT_NEAR(mid.lines[0].top - mid.lines[0].height / 2, rt->rect().center().y, 1e-3);
    rt->SetSizeDelta({100, line * 2 + 1});
    label->text = "一二三四五六七";
    EXPECT_EQ(label->layout().lines.size(), 2u);
    EXPECT_EQ(label->layout().totalLineCount, 3);
    label->verticalOverflow = VerticalWrapMode::Overflow;
    EXPECT_EQ(label->layout().lines.size(), 3u);
}

TEST(FontFile, BadFontDataIsAClearError) {
    Runtime rt(uitest::Options(100, 100));
    EXPECT_THROW(Font::FromBytes("not a font at all", 0, "junk"), ResourceError);
    EXPECT_THROW(Font::Load("/nonexistent/font.ttf"), ResourceError);
    auto f = GraphicsResources::Install().DefaultFont();
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->HasGlyph(U'关'));
    EXPECT_EQ(f.get(), GraphicsResources::Install().DefaultFont().get()) << "loaded once per runtime";
    GlyphBitmap g = f->RenderGlyph(U'关', 32);
    EXPECT_GT(g.width, 10);
    EXPECT_EQ(g.coverage.size(), static_cast<size_t>(g.width * g.height));
}

// FreeType's reasons reach the player as words and the file's name, not as its numbers.
TEST(FontFile, FontErrorsSayWhatIsWrongInWords) {
    Runtime rt(uitest::Options(100, 100));
    const struct {
        std::string bytes;
        const char* reason;
    } cases[] = {
        {std::string("\0\1\0\0\0\x10\0\0\0\0\0\0", 12),
         "the file is cut short or damaged (invalid stream operation)"},
        {std::string(4096, '\x7f'), "unknown file format"},
        {std::string("OTTO") + std::string(60, '\xff'), "the file is cut short or damaged"},
    };
    for (const auto& c : cases) {
        try {
            Font::FromBytes(c.bytes, 0, "Fonts/Title.ttf");
            ADD_FAILURE() << "loaded: " << c.reason;
        } catch (const ResourceError& e) {
            std::string what = e.what();
            EXPECT_EQ(what.rfind("'Fonts/Title.ttf' is not a font: ", 0), 0u) << what;
            EXPECT_NE(what.find(c.reason), std::string::npos) << what;
            EXPECT_EQ(what.find("FreeType error"), std::string::npos) << what;
        }
    }
}

// Fonts cut short or made of junk: an error naming the file, never a crash in the
// rasteriser, and the labels keep the system font.
TEST(FontFile, DamagedFontFilesAreErrorsNamingTheFileAndTheDefaultStays) {
    std::string real = ReadFileBytes("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc");
    ASSERT_GT(real.size(), 100000u);
    auto dir = vesko::test::TempDir("fonts");
    struct Cleanup {
        std::filesystem::path p;
        ~Cleanup() { std::filesystem::remove_all(p); }
    } cleanup{dir};
    const std::pair<const char*, std::string> cases[] = {
        {"twelve.ttf", std::string("\0\1\0\0\0\x10\0\0\0\0\0\0", 12)},
        {"header.ttf", real.substr(0, 2048)},
        {"half.ttf", real.substr(0, real.size() / 2)},
        {"junk.ttf", std::string(4096, '\x7f')},
    };
    for (auto& [file, bytes] : cases) {
        SCOPED_TRACE(file);
        vesko::test::WriteFile(dir / file, bytes);
        try {
            auto f = Font::Load(dir / file);
            // FreeType may accept a cut font's header and find the rest missing later:
            // then every question about it still has an answer.
            (void)f->Advance('A', 20);
            (void)f->HasGlyph(U'关');
            (void)f->Kerning('A', 'V', 20);
            (void)f->Shape(U"AVA 关", 20);
            GlyphBitmap g = f->RenderGlyph(U'关', 24);
            EXPECT_EQ(g.coverage.size(), static_cast<size_t>(g.width) * g.height);
        } catch (const ResourceError& e) {
            EXPECT_NE(std::string(e.what()).find((dir / file).string()), std::string::npos) << e.what();
        }
    }
    // A broken project font: the labels fall back to the system font.
    vesko::test::WriteFile(dir / "res/Fonts/Default.ttf", cases[0].second);
    RuntimeOptions o = uitest::Options(100, 100);
    o.resourcesDir = dir / "res";
    o.dataDir = dir / "data";
    Runtime rt(o);
    auto f = GraphicsResources::Install().DefaultFont();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->name, "wqy-microhei");
    EXPECT_TRUE(f->HasGlyph(U'关'));
}

// Kerning and shaping from HarfBuzz: a kerned pair is narrower, and labels measure with it.
TEST(FontFile, KerningAndShapingMeasureLabels) {
    auto f = Font::Load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    EXPECT_LT(f->Kerning('A', 'V', 100), -1.f);
    EXPECT_FLOAT_EQ(f->Kerning('A', 'V', 50) * 2, f->Kerning('A', 'V', 100));
    EXPECT_NEAR(f->Kerning('H', 'H', 100), 0.f, 1e-4);
    auto shaped = f->Shape(U"AV", 100);
    ASSERT_EQ(shaped.size(), 2u);
    EXPECT_NEAR(shaped[0].xAdvance, f->Advance('A', 100) + f->Kerning('A', 'V', 100), 1e-3);
    EXPECT_EQ(shaped[1].cluster, 1u);
    GlyphBitmap byIndex = f->RenderGlyphIndex(shaped[0].glyphIndex, 40);
    GlyphBitmap byChar = f->RenderGlyph('A', 40);
    EXPECT_GT(byChar.width, 10);
    EXPECT_EQ(byIndex.coverage, byChar.coverage);
    EXPECT_TRUE(f->RenderGlyph('A', 0).coverage.empty());
    EXPECT_TRUE(f->RenderGlyph('A', 1e9f).coverage.empty()) << "no bitmap of absurd size";

    TextGenerationSettings s;
    s.font = f.get();
    s.fontSize = 100;
    s.rect = Rect{0, 0, 1000, 200};
    s.horizontalOverflow = HorizontalWrapMode::Overflow;
    TextLayout av = TextGenerator::Generate(U"AV", s);
    TextLayout ah = TextGenerator::Generate(U"AH", s);
    EXPECT_NEAR(av.width, f->Advance('A', 100) + f->Advance('V', 100) + f->Kerning('A', 'V', 100), 1e-3);
    EXPECT_NEAR(ah.width, f->Advance('A', 100) + f->Advance('H', 100), 1e-3);
    ASSERT_EQ(av.glyphs.size(), 2u);
    EXPECT_NEAR(av.glyphs[1].position.x - av.glyphs[0].position.x, shaped[0].xAdvance, 1e-3);
}
