// Input fields, the overlay transition and UI built from scene data.

#include <nlohmann/json.hpp>

#include "UiTestSupport.h"
#include "engine/core/SceneSerializer.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UITransition.h"

using namespace engine;

namespace {

// Fixture with one event system and one canvas on a 1000x1000 screen. Tests feed synthetic input
// through Type, Key and the inherited Click, and fields built by MakeField record their events in
// the shared changes and ends lists.
class Controls : public uitest::UiTest {
protected:
    void SetUp() override {
        Start(1000, 1000);
        MakeEventSystem();
        canvas = MakeCanvas("Canvas");
    }
    // Builds a 400x80 field centred on the screen, covering x 300 to 700 and y 460 to 540, so a
    // click at (500, 500) focuses it and one at (900, 900) misses. The Image gives the pointer
    // something to hit.
    InputField* MakeField(InputField::ContentType type, int limit) {
        GameObject* go = MakeRect(canvas, "Field", {0, 0}, {400, 80});
        go->AddComponent<Image>();
        auto* field = go->AddComponent<InputField>();
        field->textComponent = Make<Text>(go, "Text", {0, 0}, {380, 60});
        field->contentType = type;
        field->characterLimit = limit;
        field->onValueChanged.AddListener([this](const std::string& s) { changes.push_back(s); });
        field->onEndEdit.AddListener([this](const std::string& s) { ends.push_back(s); });
        return field;
    }
    // Feeds the whole string as a single Text event, so a call raises at most one onValueChanged
    // however many characters are accepted.
    void Type(const std::string& text) {
        InputEvent e;
        e.type = InputEvent::Type::Text;
        e.key = text;
        rt->input().Feed(e);
        Step();
    }
    // Press and release go in separate frames, so the key is not left held for the next call.
    void Key(const std::string& key) {
        InputEvent e;
        e.type = InputEvent::Type::KeyDown;
        e.key = key;
        rt->input().Feed(e);
        Step();
        e.type = InputEvent::Type::KeyUp;
        rt->input().Feed(e);
        Step();
    }
    GameObject* canvas = nullptr;
    std::vector<std::string> changes, ends;
};

}  // namespace

TEST_F(Controls, InputFieldTakesTypedTextThroughItsContentTypeAndLimit) {
    InputField* field = MakeField(InputField::ContentType::IntegerNumber, 4);
    Step();
    Type("12");
    EXPECT_EQ(field->text(), "") << "not focused yet";
    Click({500, 500});
    ASSERT_TRUE(field->isFocused());
    // Accepted in turn are "-", "1", "2" and "3"; the letter and the second minus are skipped
    // without using up the limit, and "4" and "5" arrive once four characters are in.
    Type("-1a2-345");
    EXPECT_EQ(field->text(), "-123") << "a minus only first, digits only, four characters at most";
    Key("Backspace");
    EXPECT_EQ(field->text(), "-12");
    EXPECT_EQ(field->textComponent->text, "-12");
    Key("Return");
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ends, (std::vector<std::string>{"-12"}));
    // The "12" typed before focus left no entry, and the mixed input counts as one change.
    EXPECT_EQ(changes, (std::vector<std::string>{"-123", "-12"}));
    EXPECT_EQ(EventSystem::current()->currentSelectedGameObject(), nullptr);

    // Escape restores what editing began with; clicking away ends editing too.
    Click({500, 500});
    Type("9");
    Key("Escape");
    EXPECT_EQ(field->text(), "-12");
    EXPECT_EQ(ends.back(), "-12");
    Click({500, 500});
    // Appending to the restored "-12" gives "-127", which just fits the limit of four.
    Type("7");
    Click({900, 900});
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ends.back(), "-127");
}

TEST_F(Controls, ContentTypesValidateEachCharacter) {
    // A limit of 0 means unlimited here: the results below are all longer than that.
    InputField* field = MakeField(InputField::ContentType::Standard, 0);
    struct Case {
        InputField::ContentType type;
        const char* typed;
        const char* result;
    };
    // Name capitalises each word, lowers the rest and collapses double spaces, but does not treat
    // an apostrophe as a word break. EmailAddress drops a repeated dot, a second @ and spaces.
    // DecimalNumber keeps only the first dot.
    const Case cases[] = {
        {InputField::ContentType::Standard, "张三 a!\n", "张三 a!"},
        {InputField::ContentType::DecimalNumber, "-1.2.3,4x", "-1.234"},
        {InputField::ContentType::Alphanumeric, "ab_C 9!", "abC9"},
        {InputField::ContentType::Name, "jOHN  o'neil", "John O'neil"},
        {InputField::ContentType::EmailAddress, "a..b@c@d.com ", "a.b@cd.com"},
        {InputField::ContentType::Pin, "12-ab34", "1234"},
    };
    for (const Case& c : cases) {
        // The type has to be set before the text, because the text is filtered by the type in
        // force when it is assigned. No focus is needed for this path.
        field->contentType = c.type;
        field->SetTextWithoutNotify(c.typed);
        EXPECT_EQ(field->text(), c.result) << c.typed;
    }
    field->contentType = InputField::ContentType::Password;
    // The limit counts characters, not bytes: the two Chinese characters take six bytes in UTF-8
    // yet leave room for "a". The mask likewise shows one asterisk per character, while text()
    // keeps the real value.
    field->characterLimit = 3;
    field->SetText("密码ab");
    EXPECT_EQ(field->text(), "密码a");
    EXPECT_EQ(field->textComponent->text, "***");
}

TEST_F(Controls, UITransitionSlidesOffScreenAndBackWithCallbacks) {
    GameObject* banner = MakeRect(canvas, "BottomBanner", {0, -400}, {600, 100});
    auto* tr = banner->AddComponent<UITransition>();
    tr->direction = UITransition::Direction::Down;
    tr->duration = 0.25f;
    int outDone = 0, inDone = 0, events = 0;
    tr->onTransitionOutComplete.AddListener([&] { ++events; });
    auto* rect = static_cast<RectTransform*>(banner->transform());
    Step();
    Time::timeScale() = 0;  // real time by default: a paused game still animates its UI
    tr->TransitionOut([&] { ++outDone; });
    // Five frames must fall short of the 0.25 s duration and the twenty in total must cover it, so
    // these counts depend on the frame step used by Step.
    Step(5);
    EXPECT_TRUE(tr->isAnimating());
    EXPECT_EQ(outDone, 0);
    Step(15);
    EXPECT_TRUE(tr->isOut());
    EXPECT_EQ(outDone, 1);
    EXPECT_EQ(events, 1);
    // At rest the banner spans y 50 to 150, so it has to move down by more than 150 to pass this
    // check.
    EXPECT_LT(rect->WorldRect().yMax(), 0) << "below the screen";
    Step(5);
    EXPECT_EQ(outDone, 1) << "once";

    tr->TransitionIn([&] { ++inDone; });
    Step(20);
    EXPECT_EQ(inDone, 1);
    // Sliding in returns to the position the banner had before it went out.
    EXPECT_NEAR(rect->anchoredPosition().y, -400, 1e-3);

    // A fade goes through a canvas group, which stops taking the pointer once faded.
    tr->kind = UITransition::Kind::Fade;
    // With scaled time the fade would stand still at the time scale of 0 set earlier, hence the
    // reset to 1 on the next line.
    tr->useUnscaledTime = false;
    Time::timeScale() = 1;
    tr->TransitionOut();
    Step(20);
    // The test never adds a CanvasGroup; the fade puts one on the banner itself.
    auto* group = banner->GetComponent<CanvasGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->alpha(), 0);
    EXPECT_FALSE(group->blocksRaycasts);
}

TEST_F(Controls, SceneDataBuildsLaidOutUiWithWiredControls) {
    // The button's onClick names the slider by its component id, so the reference has to resolve
    // across sibling objects. The fill amount of 3 is deliberately out of range.
    auto doc = nlohmann::ordered_json::parse(R"({"objects": [
      {"name": "Menu", "rect": true,
       "components": [{"type": "Canvas", "fields": {"sortingOrder": 3}},
                      {"type": "CanvasScaler", "fields": {"uiScaleMode": "ScaleWithScreenSize",
                                                          "referenceResolution": [500, 500]}},
                      {"type": "GraphicRaycaster"}],
       "children": [
         {"name": "Bar", "rect": true, "id": "bar",
          "transform": {"anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0], "sizeDelta": [0, 50]},
          "components": [{"type": "Image", "fields": {"type": "Filled", "fillMethod": "Horizontal", "fillAmount": 3}},
                         {"type": "Slider", "id": "slider", "fields": {"maxValue": 10, "wholeNumbers": true, "value": 2}}]},
         {"name": "Play", "rect": true, "transform": {"sizeDelta": [100, 50], "anchoredPosition": [0, 100]},
          "components": [{"type": "Image", "fields": {"color": "#FF000080"}},
                         {"type": "Button", "fields": {"onClick": [
                           {"target": "slider", "type": "Slider", "method": "SetValue", "float": 7}]}}]}]}]})");
    auto roots = SceneSerializer::Build(doc, "menu.json", rt->world().activeScene());
    ASSERT_EQ(roots.size(), 1u);
    rt->world().Awaken(roots[0]);
    Step();
    auto* bar = static_cast<RectTransform*>(roots[0]->transform()->Find("Bar"));
    // Scale 2 on the 1000x1000 screen: the bar spans the bottom, 100 pixels high.
    uitest::ExpectRect(bar->WorldRect(), 0, 0, 1000, 100, "bar");
    EXPECT_EQ(bar->GetComponent<Image>()->fillAmount(), 1) << "clamped from data";
    auto* slider = bar->GetComponent<Slider>();
    EXPECT_EQ(slider->value(), 2);
    // Play sits 100 units above the centre, which at scale 2 is 200 pixels, so its middle is at
    // (500, 700). The click runs the call wired in the data, SetValue with 7.
    Click({500, 700});
    EXPECT_EQ(slider->value(), 7);
    auto* play = roots[0]->transform()->Find("Play")->GetComponent<Image>();
    // The last colour byte, hex 80, is 128, giving an alpha of about 0.502.
    EXPECT_NEAR(play->color.a, 128 / 255.f, 1e-6);

    // A copy keeps its layout and its wiring, and as the later sibling takes the click.
    GameObject* copy = Instantiate(play->gameObject(), roots[0]->transform());
    auto* copyRect = static_cast<RectTransform*>(copy->transform());
    EXPECT_EQ(copyRect->sizeDelta(), (Vector2{100, 50}));
    uitest::ExpectRect(copyRect->WorldRect(), 400, 650, 200, 100, "copy");
    int originalClicks = 0;
    // Added after the copy was made, so it counts clicks on the original alone.
    play->GetComponent<Button>()->onClick.AddListener([&] { ++originalClicks; });
    // Moves the slider off 7 first; otherwise the value left by the earlier click would satisfy
    // the check even if the copy's wiring were lost.
    slider->SetValue(1);
    Click({500, 700});
    EXPECT_EQ(slider->value(), 7);
    EXPECT_EQ(originalClicks, 0);
}
