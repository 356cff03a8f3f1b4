// Cost of the UI on a canvas of 200 elements: relayout after a screen change, the draw
// list, a pointer raycast, and a whole frame that delivers a click.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "BenchSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

using namespace engine;

namespace {

GameObject* Rect(GameObject* parent, Vector2 aMin, Vector2 aMax, Vector2 pos, Vector2 size) {
    GameObject* go = Runtime::Current().world().CreateObject("e", nullptr, true, true);
    go->transform()->SetParent(parent->transform(), false);
    static_cast<RectTransform*>(go->transform())->SetLayout(aMin, aMax, {0.5f, 0.5f}, pos, size);
    return go;
}

// 10 stretched panels stacked down the screen, each a row of 19 buttons (an image each,
// with a label on every other one): 200 graphics in all, 100 of them buttons.
struct Ui {
    Runtime rt{benchsupport::BenchOptions()};
    int clicks = 0;
    Ui() {
        GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        GameObject* canvas = rt.world().CreateObject("Canvas", nullptr, true, true);
        canvas->AddComponent<Canvas>();
        auto* scaler = canvas->AddComponent<CanvasScaler>();
        scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
        scaler->referenceResolution = {1920, 1080};
        scaler->matchWidthOrHeight = 0.5f;
        canvas->AddComponent<GraphicRaycaster>();
        int graphics = 0;
        for (int p = 0; p < 10; ++p) {
            GameObject* panel = Rect(canvas, {0, p / 10.f}, {1, (p + 1) / 10.f}, {}, {-20, -10});
            panel->AddComponent<Image>();
            ++graphics;
            for (int i = 0; i < 19 && graphics < 200; ++i) {
                GameObject* e = Rect(panel, {i / 19.f, 0}, {(i + 1) / 19.f, 1}, {}, {-4, -4});
                if (i % 2 == 0) {
                    e->AddComponent<Image>();
                    e->AddComponent<Button>()->onClick.AddListener([this] { ++clicks; });
                } else {
                    auto* t = e->AddComponent<Text>();
                    t->text = "第 " + std::to_string(i) + " 关";
                    t->raycastTarget = false;
                }
                ++graphics;
            }
        }
        rt.Step(1.0 / 60);
    }
};

void BM_UiRelayoutAfterScreenChange(benchmark::State& state) {
    Ui ui;
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        Screen::SetResolution(flip ? 1920 : 1080, flip ? 1080 : 1920);
        Canvas::ForceUpdateCanvases();
    }
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_UiRelayoutAfterScreenChange)->Unit(benchmark::kMicrosecond);

void BM_UiDrawList(benchmark::State& state) {
    Ui ui;
    for (auto _ : state) benchmark::DoNotOptimize(UISystem::Get().BuildDrawList().size());
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_UiDrawList)->Unit(benchmark::kMicrosecond);

void BM_UiRaycast(benchmark::State& state) {
    Ui ui;
    std::vector<RaycastResult> hits;
    float x = 0;
    for (auto _ : state) {
        x = x > 1000 ? 0 : x + 37;
        UISystem::Get().Raycast({x, 1000}, hits);
        benchmark::DoNotOptimize(hits.size());
    }
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_UiRaycast)->Unit(benchmark::kMicrosecond);

// A frame with a press or a release on a button: input, raycast and handlers, plus the
// Update of every button.
void BM_UiClickFrame(benchmark::State& state) {
    Ui ui;
    bool down = false;
    for (auto _ : state) {
        down = !down;
        InputEvent e;
        e.type = down ? InputEvent::Type::PointerDown : InputEvent::Type::PointerUp;
        e.position = {30, 1000};
        ui.rt.input().Feed(e);
        ui.rt.Step(1.0 / 60);
    }
    // Every second frame releases on the button pressed in the one before.
    if (state.iterations() >= 2 && ui.clicks != static_cast<int>(state.iterations() / 2))
        state.SkipWithError("a click went missing");
    state.counters["clicks"] = ui.clicks;
}
BENCHMARK(BM_UiClickFrame)->Unit(benchmark::kMicrosecond);

// Measuring a label whose text changed (no cached layout).
void BM_TextPreferredWidth(benchmark::State& state) {
    Ui ui;
    GameObject* go = ui.rt.world().CreateObject("label", nullptr, true, true);
    auto* t = go->AddComponent<Text>();
    t->fontSize = 40;
    int n = 0;
    for (auto _ : state) {
        t->text = "<color=#FFD700>金币</color> " + std::to_string(n++) + " 个，第 12 关";
        benchmark::DoNotOptimize(t->preferredWidth());
    }
}
BENCHMARK(BM_TextPreferredWidth)->Unit(benchmark::kMicrosecond);

}  // namespace
