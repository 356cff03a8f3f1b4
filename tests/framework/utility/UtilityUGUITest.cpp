/*
 * Checks the UGUI helpers on a real panel placed under a canvas. The fixture builds both objects
 * in a fresh runtime and steps it once; the tests then change the panel through the helpers and
 * read the result back. Repeated setter calls must reuse the component they added, which is
 * checked by comparing the returned pointers.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "framework/utility/UtilityUGUI.h"

using namespace engine;
namespace UGUI = VeskoFramework::Utility::UGUI;

namespace {

class UtilityUGUITest : public ::testing::Test {
protected:
    // The panel is parented before the step, so that frame already sees it under the canvas.
    UtilityUGUITest() {
        RuntimeOptions o;
        o.console = false;
        o.screenWidth = 1080;
        o.screenHeight = 1920;
        rt = std::make_unique<Runtime>(o);
        canvas = rt->world().CreateObject("Canvas", nullptr, true, true);
        canvas->AddComponent<Canvas>();
        panel = rt->world().CreateObject("Panel", nullptr, true, true);
        panel->transform()->SetParent(canvas->transform(), false);
        rt->Step(0.01);
    }
    std::unique_ptr<Runtime> rt;
    // Plain pointers to objects created through the runtime's world; use them only while rt is
    // alive.
    GameObject* canvas;
    GameObject* panel;
};

}  // namespace

TEST_F(UtilityUGUITest, SizeSettersChangeOneComponentAndGettersReadTheLaidOutRect) {
    UGUI::SetSize(panel, {300, 200});
    UGUI::SetWidth(panel, 400);
    EXPECT_FLOAT_EQ(UGUI::GetWidth(panel), 400);
    EXPECT_FLOAT_EQ(UGUI::GetHeight(panel), 200) << "SetWidth keeps the height";
    UGUI::SetHeight(panel, 50);
    Rect r = UGUI::GetSize(panel);
    EXPECT_FLOAT_EQ(r.width, 400);
    EXPECT_FLOAT_EQ(r.height, 50);
    GameObject* plain = GameObject::Create("plain");
    EXPECT_THROW(UGUI::GetWidth(plain), std::invalid_argument) << "an object without a rectangle is an error";
}

TEST_F(UtilityUGUITest, AlphaAndOrderAddTheirComponentOnce) {
    CanvasGroup* g = UGUI::SetAlpha(panel, 0.25f);
    EXPECT_EQ(UGUI::SetAlpha(panel, 0.5f), g);
    EXPECT_FLOAT_EQ(g->alpha(), 0.5f);
    Canvas* c = UGUI::SetOrder(panel, 7);
    EXPECT_EQ(UGUI::SetOrder(panel, 9), c);
    EXPECT_TRUE(c->overrideSorting);
    EXPECT_EQ(c->sortingOrder, 9);
    EXPECT_TRUE(UGUI::IsTouchNotOnUI()) << "no event system: nothing selected";
    // Channels are given as 0 to 255 and stored as fractions of 255, so 51 becomes 0.2.
    Color col = UGUI::NewColor(255, 0, 51, 128);
    EXPECT_FLOAT_EQ(col.r, 1.f);
    EXPECT_FLOAT_EQ(col.b, 0.2f);
    EXPECT_FLOAT_EQ(col.a, 128 / 255.f);
}
