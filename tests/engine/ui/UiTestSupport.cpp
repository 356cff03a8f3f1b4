/*
 * Builds a small running engine for UI tests and drives it by hand, one frame of 1/60 s at a time.
 * Start has to run first, because making canvases or rectangles, stepping and feeding input all go
 * through rt. Click and Drag pair each pointer event with a frame of its own, so a press is
 * processed before the move or release that follows.
 */
#include "UiTestSupport.h"
#include "TestFiles.h"

#include <unistd.h>
#include <atomic>
#include <filesystem>

#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"

using namespace engine;

namespace uitest {

RuntimeOptions Options(int width, int height) {
    RuntimeOptions o;
    o.console = false;
    o.screenWidth = width;
    o.screenHeight = height;
    o.dataDir = vesko::test::TempDir("vesko-ui");
    o.resourcesDir = VESKO_SOURCE_DIR "/resources";
    return o;
}

void UiTest::Start(int width, int height) {
    // The old runtime is destroyed before the next is built; assignment alone would construct the
    // second while the first was still alive.
    rt.reset();
    rt = std::make_unique<Runtime>(Options(width, height));
}

GameObject* UiTest::MakeCanvas(const std::string& name, int sortingOrder) {
    GameObject* go = rt->world().CreateObject(name, nullptr, true, true);
    auto* canvas = go->AddComponent<Canvas>();
    canvas->sortingOrder = sortingOrder;
    go->AddComponent<GraphicRaycaster>();
    return go;
}

GameObject* UiTest::MakeEventSystem() {
    GameObject* go = GameObject::Create("EventSystem");
    go->AddComponent<EventSystem>();
    return go;
}

GameObject* UiTest::MakeRect(GameObject* parent, const std::string& name, Vector2 pos, Vector2 size) {
    GameObject* go = rt->world().CreateObject(name, nullptr, true, true);
    go->transform()->SetParent(parent->transform(), false);
    // The cast is unchecked and relies on CreateObject having given the object a RectTransform.
    auto* r = static_cast<RectTransform*>(go->transform());
    r->SetSizeDelta(size);
    r->SetAnchoredPosition(pos);
    return go;
}

void UiTest::Step(int frames) {
    for (int i = 0; i < frames; ++i) rt->Step(1.0 / 60);
}

void UiTest::Feed(InputEvent::Type type, Vector2 p) {
    InputEvent e;
    e.type = type;
    e.position = p;
    rt->input().Feed(e);
}

void UiTest::Click(Vector2 p) {
    Feed(InputEvent::Type::PointerDown, p);
    Step();
    Feed(InputEvent::Type::PointerUp, p);
    Step();
}

void UiTest::Drag(Vector2 from, Vector2 to, int moves, bool release) {
    Feed(InputEvent::Type::PointerDown, from);
    Step();
    for (int i = 1; i <= moves; ++i) {
        // With from.x 0, to.x 100 and 4 moves, x is fed as 25, 50, 75 and 100, so the last move
        // already lands on `to`. The float cast prevents integer division.
        Feed(InputEvent::Type::PointerMove, from + (to - from) * (static_cast<float>(i) / moves));
        Step();
    }
    if (release) {
        Feed(InputEvent::Type::PointerUp, to);
        Step();
    }
}

void ExpectRect(const Rect& r, float x, float y, float w, float h, const std::string& what) {
    EXPECT_NEAR(r.x, x, 1e-3) << what << " x";
    EXPECT_NEAR(r.y, y, 1e-3) << what << " y";
    EXPECT_NEAR(r.width, w, 1e-3) << what << " width";
    EXPECT_NEAR(r.height, h, 1e-3) << what << " height";
}

}  // namespace uitest
