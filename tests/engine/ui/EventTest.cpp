// The pointer event system: which of overlapping targets a click reaches, what canvas
// groups and masks do to it, button tints, selection, and drags of sliders and scroll views.

#include "UiTestSupport.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"

using namespace engine;
using uitest::ExpectRect;

namespace {

class Events : public uitest::UiTest {
protected:
    void SetUp() override {
        Start(1000, 1000);
        MakeEventSystem();
    }
    // A button with an image, counting its clicks into `clicks`.
    Button* MakeButton(GameObject* parent, const std::string& name, Vector2 pos, Vector2 size, int& clicks) {
        GameObject* go = MakeRect(parent, name, pos, size);
        go->AddComponent<Image>();
        auto* b = go->AddComponent<Button>();
        b->onClick.AddListener([&clicks] { ++clicks; });
        return b;
    }
};

}  // namespace

TEST_F(Events, ClickReachesOnlyTheTopMostButtonBySortingOrderThenSiblingOrder) {
    // The higher sorting order wins even though its canvas comes first in the hierarchy.
    GameObject* high = MakeCanvas("High", 5);
    GameObject* low = MakeCanvas("Low", 1);
    int highClicks = 0, lowClicks = 0;
    Button* top = MakeButton(high, "Top", {0, 0}, {200, 200}, highClicks);
    MakeButton(low, "Under", {50, 0}, {200, 200}, lowClicks);
    Step();
    Click({500, 500});
    EXPECT_EQ(highClicks, 1);
    EXPECT_EQ(lowClicks, 0);
    // Outside the top button but over the lower one.
    Click({640, 500});
    EXPECT_EQ(highClicks, 1);
    EXPECT_EQ(lowClicks, 1);

    high->GetComponent<Canvas>()->sortingOrder = 0;
    Click({500, 500});
    EXPECT_EQ(lowClicks, 2) << "with the orders swapped the other canvas is on top";
    EXPECT_EQ(highClicks, 1);

    // Within one canvas the later sibling is drawn, and hit, on top.
    int firstClicks = 0, secondClicks = 0;
    GameObject* one = MakeCanvas("One", 10);
    MakeButton(one, "First", {0, 0}, {100, 100}, firstClicks);
    Button* second = MakeButton(one, "Second", {0, 0}, {100, 100}, secondClicks);
    Click({500, 500});
    EXPECT_EQ(secondClicks, 1);
    EXPECT_EQ(firstClicks, 0);
    second->transform()->SetAsFirstSibling();
    Click({500, 500});
    EXPECT_EQ(firstClicks, 1);
    EXPECT_EQ(secondClicks, 1);
    (void)top;
}

TEST_F(Events, CanvasGroupsAndMasksDecideWhatThePointerReaches) {
    GameObject* canvas = MakeCanvas("Canvas");
    int backClicks = 0, frontClicks = 0;
    MakeButton(canvas, "Back", {0, 0}, {300, 300}, backClicks);
    GameObject* panel = MakeRect(canvas, "Panel", {0, 0}, {300, 300});
    Button* front = MakeButton(panel, "Front", {0, 0}, {300, 300}, frontClicks);
    auto* group = panel->AddComponent<CanvasGroup>();
    Step();
    Click({500, 500});
    EXPECT_EQ(frontClicks, 1);

    group->blocksRaycasts = false;
    Click({500, 500});
    EXPECT_EQ(frontClicks, 1) << "a group that does not block lets the click through";
    EXPECT_EQ(backClicks, 1);

    // Not interactable: the button still catches the pointer but does nothing, and shows disabled.
    group->blocksRaycasts = true;
    group->interactable = false;
    front->colors.fadeDuration = 0;
    Click({500, 500});
    EXPECT_EQ(frontClicks, 1);
    EXPECT_EQ(backClicks, 1);
    EXPECT_EQ(front->currentSelectionState(), Selectable::SelectionState::Disabled);
    EXPECT_EQ(front->targetGraphic->tint(), front->colors.disabledColor);

    // A nested group that ignores its parents is interactable again; alphas multiply otherwise.
    auto* inner = front->gameObject()->AddComponent<CanvasGroup>();
    group->SetAlpha(0.5f);
    inner->SetAlpha(0.5f);
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(front->transform()), 0.25f);
    inner->ignoreParentGroups = true;
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(front->transform()), 0.5f);
    Click({500, 500});
    EXPECT_EQ(frontClicks, 2);

    // A mask hides (from drawing and from the pointer) what lies outside it.
    GameObject* masked = MakeRect(canvas, "Masked", {0, 300}, {100, 100});
    masked->AddComponent<Image>();
    masked->AddComponent<Mask>();
    int insideClicks = 0;
    MakeButton(masked, "Wide", {0, 0}, {400, 100}, insideClicks);
    Click({500, 800});
    EXPECT_EQ(insideClicks, 1);
    Click({640, 800});
    EXPECT_EQ(insideClicks, 1) << "outside the mask";
}

TEST_F(Events, PressTintsAndSelectsAndAClickElsewhereDeselects) {
    GameObject* canvas = MakeCanvas("Canvas");
    int clicks = 0;
    Button* b = MakeButton(canvas, "Button", {0, 0}, {200, 100}, clicks);
    b->colors.fadeDuration = 0;
    b->colors.pressedColor = {0.5f, 0.5f, 0.5f, 1};
    Step();
    EventSystem* es = EventSystem::current();
    ASSERT_NE(es, nullptr);
    Feed(InputEvent::Type::PointerDown, {500, 500});
    Step();
    EXPECT_EQ(b->targetGraphic->tint(), (Color{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(es->currentSelectedGameObject(), b->gameObject());
    // Released elsewhere: no click.
    Feed(InputEvent::Type::PointerUp, {900, 900});
    Step();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(b->targetGraphic->tint(), b->colors.selectedColor);
    Click({900, 900});
    EXPECT_EQ(es->currentSelectedGameObject(), nullptr);

    b->SetInteractable(false);
    EXPECT_EQ(b->targetGraphic->tint(), b->colors.disabledColor);
    Click({500, 500});
    EXPECT_EQ(clicks, 0);
    b->SetInteractable(true);
    Click({500, 500});
    EXPECT_EQ(clicks, 1);
}

TEST_F(Events, SliderRoundsToWholeNumbersAndFollowsThePointer) {
    GameObject* canvas = MakeCanvas("Canvas");
    GameObject* go = MakeRect(canvas, "Slider", {0, 0}, {400, 40});
    go->AddComponent<Image>();  // the background, which takes the pointer
    auto* slider = go->AddComponent<Slider>();
    GameObject* area = MakeRect(go, "Fill Area", {}, {});
    static_cast<RectTransform*>(area->transform())->SetLayout({0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
    GameObject* fill = MakeRect(area, "Fill", {}, {});
    fill->AddComponent<Image>();
    slider->fillRect = static_cast<RectTransform*>(fill->transform());
    slider->minValue = 0;
    slider->maxValue = 10;
    slider->wholeNumbers = true;
    std::vector<float> seen;
    slider->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
    Step();

    slider->SetValue(3.6f);
    EXPECT_EQ(slider->value(), 4);
    slider->SetValue(4.2f);  // still 4: no event
    slider->SetValue(25);
    EXPECT_EQ(slider->value(), 10);
    slider->SetValue(-3);
    EXPECT_EQ(seen, (std::vector<float>{4, 10, 0}));

    // The track runs from x 300 to 700; pressing at 30 % sets 3, dragging to 81 % sets 8.
    Drag({420, 500}, {624, 500}, 3);
    EXPECT_EQ(slider->value(), 8);
    EXPECT_EQ(seen.at(3), 3);
    ExpectRect(static_cast<RectTransform*>(fill->transform())->WorldRect(), 300, 480, 320, 40,
               "fill at 8 of 10");
}

TEST_F(Events, DraggingAScrollViewMovesItsContentWithinBoundsAndIsNoClick) {
    GameObject* canvas = MakeCanvas("Canvas");
    GameObject* view = MakeRect(canvas, "ScrollView", {0, 0}, {400, 400});
    view->AddComponent<Image>();
    view->AddComponent<Mask>();
    auto* scroll = view->AddComponent<ScrollRect>();
    GameObject* content = MakeRect(view, "Content", {}, {});
    auto* crt = static_cast<RectTransform*>(content->transform());
    // Top-anchored, 1200 high: 800 of it hidden below the view.
    crt->SetLayout({0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 1200});
    scroll->content = crt;
    scroll->horizontal = false;
    scroll->movementType = ScrollRect::MovementType::Clamped;
    scroll->inertia = false;
    int clicks = 0;
    Button* b = MakeButton(content, "Row", {0, 0}, {400, 100}, clicks);
    static_cast<RectTransform*>(b->transform())
        ->SetLayout({0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, 0}, {400, 100});
    std::vector<Vector2> changes;
    scroll->onValueChanged.AddListener([&](Vector2 v) { changes.push_back(v); });
    Step();
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-4) << "at the top";

    // Starting on the row: the drag scrolls, and the row gets no click. The drag starts
    // with the first move (60 px, past the threshold); the content follows from there.
    Drag({500, 660}, {500, 960}, 5);
    EXPECT_NEAR(crt->anchoredPosition().y, 240, 1e-3);
    EXPECT_EQ(clicks, 0);
    ASSERT_FALSE(changes.empty());
    EXPECT_NEAR(changes.back().y, 1 - 240.f / 800, 1e-4);

    // Held at the bottom end.
    Drag({500, 310}, {500, 990}, 20);
    EXPECT_NEAR(crt->anchoredPosition().y, 800, 1e-3);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-4);

    // Elastic: pulled past the top it gives way less than the pointer moves, and springs
    // back once released.
    scroll->movementType = ScrollRect::MovementType::Elastic;
    scroll->SetVerticalNormalizedPosition(1);
    EXPECT_NEAR(crt->anchoredPosition().y, 0, 1e-3);
    Drag({500, 690}, {500, 390}, 3, false);
    EXPECT_LT(crt->anchoredPosition().y, -50) << "over-stretched while dragging";
    EXPECT_GT(crt->anchoredPosition().y, -200) << "by less than the pointer moved";
    Feed(InputEvent::Type::PointerUp, {500, 390});
    Step(60);
    EXPECT_NEAR(crt->anchoredPosition().y, 0, 0.5);

    // A tap on the row is still a click.
    Click({500, 650});
    EXPECT_EQ(clicks, 1);
}
