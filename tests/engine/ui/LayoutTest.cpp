// Canvas scaling and rectangle layout: scale factors against hand-computed values, and
// the rectangles anchors, pivots and offsets give.

#include <cmath>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/GridLayoutGroup.h"

using namespace engine;
using uitest::ExpectRect;

namespace {

class Layout : public uitest::UiTest {};

struct ScaleCase {
    int width, height;
    float match;
    float expected;  // worked out by hand: 2 ^ lerp(log2(w / 1920), log2(h / 1080), match)
};

}  // namespace

TEST_F(Layout, ScaleWithScreenSizeBlendsWidthAndHeightLogarithmically) {
    const ScaleCase cases[] = {
        // Portrait 1080x1920: width ratio 0.5625, height ratio 16/9; their product is 1.
        {1080, 1920, 0.f, 0.5625f},
        {1080, 1920, 0.5f, 1.f},
        {1080, 1920, 1.f, 1.7777778f},
        // Landscape at the reference size: every blend is 1.
        {1920, 1080, 0.f, 1.f},
        {1920, 1080, 0.5f, 1.f},
        {1920, 1080, 1.f, 1.f},
        // A wider landscape 2400x1080: width ratio 1.25, height ratio 1; sqrt(1.25) between.
        {2400, 1080, 0.f, 1.25f},
        {2400, 1080, 0.5f, 1.118034f},
        {2400, 1080, 1.f, 1.f},
    };
    for (const ScaleCase& c : cases) {
        Start(c.width, c.height);
        GameObject* go = MakeCanvas("Canvas");
        auto* scaler = go->AddComponent<CanvasScaler>();
        scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
        scaler->referenceResolution = {1920, 1080};
        scaler->matchWidthOrHeight = c.match;
        Step();
        std::string what =
            std::to_string(c.width) + "x" + std::to_string(c.height) + " match " + std::to_string(c.match);
        auto* canvas = go->GetComponent<Canvas>();
        EXPECT_NEAR(canvas->scaleFactor(), c.expected, 1e-5) << what;
        // The canvas rectangle is the screen in canvas units, and covers the screen exactly.
        auto* rt = static_cast<RectTransform*>(go->transform());
        EXPECT_NEAR(rt->rect().width, c.width / c.expected, 1e-2) << what;
        EXPECT_NEAR(rt->rect().height, c.height / c.expected, 1e-2) << what;
        ExpectRect(rt->WorldRect(), 0, 0, static_cast<float>(c.width), static_cast<float>(c.height), what);
    }
}

TEST_F(Layout, CanvasRefitsWhenTheScreenChangesAndConstantPixelSizeUsesItsFactor) {
    Start(1080, 1920);
    GameObject* go = MakeCanvas("Canvas");
    auto* scaler = go->AddComponent<CanvasScaler>();
    scaler->scaleFactor = 2;
    GameObject* full = MakeRect(go, "Full", {}, {});
    auto* fr = static_cast<RectTransform*>(full->transform());
    fr->SetLayout({0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
    Step();
    ExpectRect(fr->rect(), -270, -480, 540, 960, "constant factor 2");
    Screen::SetResolution(1920, 1080);
    Step();
    ExpectRect(fr->rect(), -480, -270, 960, 540, "after turning the screen");
    ExpectRect(fr->WorldRect(), 0, 0, 1920, 1080, "still the whole screen");
}

TEST_F(Layout, AnchorsPivotsAndOffsetsGiveTheExpectedRects) {
    Start(1000, 800);
    GameObject* canvas = MakeCanvas("Canvas");
    Step();
    GameObject* panel = MakeRect(canvas, "Panel", {0, 0}, {400, 300});
    auto* p = static_cast<RectTransform*>(panel->transform());
    struct Case {
        const char* what;
        Vector2 aMin, aMax, pivot, pos, size;
        Rect rect;   // local
        Rect world;  // screen pixels; the panel spans (300, 250)-(700, 550)
    };
    const Case cases[] = {
        {"centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {100, 50},
         {-50, -25, 100, 50},
         {450, 375, 100, 50}},
        {"lower left corner, pivot there",
         {0, 0},
         {0, 0},
         {0, 0},
         {10, 20},
         {100, 50},
         {0, 0, 100, 50},
         {310, 270, 100, 50}},
        {"upper right corner, pivot there",
         {1, 1},
         {1, 1},
         {1, 1},
         {-10, -20},
         {100, 50},
         {-100, -50, 100, 50},
         {590, 480, 100, 50}},
        {"stretched with 10 px insets",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {-20, -20},
         {-190, -140, 380, 280},
         {310, 260, 380, 280}},
        {"top strip", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 60}, {-200, -60, 400, 60}, {300, 490, 400, 60}},
    };
    for (const Case& c : cases) {
        GameObject* go = MakeRect(panel, c.what, {}, {});
        auto* r = static_cast<RectTransform*>(go->transform());
        r->SetLayout(c.aMin, c.aMax, c.pivot, c.pos, c.size);
        ExpectRect(r->rect(), c.rect.x, c.rect.y, c.rect.width, c.rect.height, c.what);
        ExpectRect(r->WorldRect(), c.world.x, c.world.y, c.world.width, c.world.height, c.what);
    }

    // A stretched child follows its parent's size; a corner-anchored one keeps its size
    // and stays at its corner.
    auto* stretched = static_cast<RectTransform*>(panel->transform()->Find("stretched with 10 px insets"));
    auto* corner = static_cast<RectTransform*>(panel->transform()->Find("upper right corner, pivot there"));
    p->SetSizeDelta({600, 300});
    ExpectRect(stretched->WorldRect(), 210, 260, 580, 280, "stretched after the parent grew");
    ExpectRect(corner->WorldRect(), 690, 480, 100, 50, "corner after the parent grew");

    // Offsets are the corners relative to the anchors, and setting them resizes.
    EXPECT_EQ(stretched->offsetMin(), (Vector2{10, 10}));
    EXPECT_EQ(stretched->offsetMax(), (Vector2{-10, -10}));
    stretched->SetOffsetMin({0, 0});
    stretched->SetOffsetMax({0, -100});
    ExpectRect(stretched->WorldRect(), 200, 250, 600, 200, "offsets set");

    // Moving the local position directly moves the anchored position with it.
    Vector3 lp = corner->localPosition();
    corner->SetLocalPosition({lp.x - 50, lp.y, 0});
    EXPECT_NEAR(corner->anchoredPosition().x, -60, 1e-4);
    p->SetSizeDelta({400, 300});
    ExpectRect(corner->WorldRect(), 540, 480, 100, 50, "the moved position is kept through a relayout");
}

TEST_F(Layout, GridPlacesActiveChildrenRowByRowCentredAndFollowsLaterChanges) {
    Start(1000, 1000);
    GameObject* canvas = MakeCanvas("Canvas");
    GameObject* box = MakeRect(canvas, "Box", {0, 0}, {400, 400});
    auto* grid = box->AddComponent<GridLayoutGroup>();
    grid->cellSize = {100, 50};
    grid->spacing = {20, 10};
    grid->constraintCount = 3;
    grid->paddingTop = 5;
    std::vector<RectTransform*> cells;
    for (int i = 0; i < 4; ++i)
        cells.push_back(
            static_cast<RectTransform*>(MakeRect(box, "c" + std::to_string(i), {}, {10, 10})->transform()));
    Step();
    // The box spans 300..700; a row is 340 wide, centred: cells start at 330.
    ExpectRect(cells[0]->WorldRect(), 330, 645, 100, 50, "first cell, under the top padding");
    ExpectRect(cells[2]->WorldRect(), 570, 645, 100, 50, "end of the first row");
    ExpectRect(cells[3]->WorldRect(), 330, 585, 100, 50, "second row, one spacing lower");

    // An inactive child takes no cell; one made later is placed before the next drawing.
    cells[1]->gameObject()->SetActive(false);
    auto* late = static_cast<RectTransform*>(MakeRect(box, "late", {}, {10, 10})->transform());
    Step();
    ExpectRect(cells[2]->WorldRect(), 450, 645, 100, 50, "moved up into the free cell");
    ExpectRect(cells[3]->WorldRect(), 570, 645, 100, 50, "moved up into the first row");
    ExpectRect(late->WorldRect(), 330, 585, 100, 50, "the late child");
}
