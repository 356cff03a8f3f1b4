// Labels measured with the real CJK font: preferred sizes, markup that takes no room,
// markup that is shown as written, wrapping and alignment.

#include "UiTestSupport.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/GraphicsResources.h"
#include "engine/ui/Text.h"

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
