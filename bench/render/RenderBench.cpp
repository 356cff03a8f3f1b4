// The desktop front end under a private Xvfb with Mesa's software renderer: time from a
// fresh runtime to its first drawn frame, and the render time of a frame of one of the
// densest levels (building the render list and drawing it, up to glFinish).

#include <benchmark/benchmark.h>

// Has to stand before the GL header, which declares the extension functions' prototypes only when
// this is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <filesystem>

#include "XvfbDisplay.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneSystem.h"
#include "engine/core/Time.h"
#include "engine/desktop/DesktopFrontEnd.h"
#include "engine/render/RenderSystem.h"
#include "game/RegisterTypes.h"
#include "game/bot/AutoPlay.h"

namespace {

// Leaves the data directory as it finds it, so callers clear it themselves. The level benchmark
// relies on this: its second call must still find what the first runtime saved.
engine::RuntimeOptions Options(const std::filesystem::path& data) {
    game::RegisterTypes();
    engine::RuntimeOptions o;
    o.console = false;
    o.dataDir = data;
    o.resourcesDir = std::filesystem::path(VESKO_SOURCE_DIR) / "resources";
    return o;
}

// With vsync off, a frame's time is not rounded up to the display's refresh.
engine::DesktopOptions Desktop() {
    engine::DesktopOptions d;
    d.audio = false;
    d.vsync = false;
    d.fixedDt = 1.0 / 60;
    return d;
}

// Built on the first call and shared by both benchmarks until the process ends. A failed start
// shows as a non-empty error(), which each benchmark checks before it creates a runtime.
vesko::test::XvfbDisplay& Display() {
    static vesko::test::XvfbDisplay display;
    return display;
}

void BM_StartToFirstFrame(benchmark::State& state) {
    if (!Display().error().empty()) return state.SkipWithError(Display().error().c_str());
    auto data = std::filesystem::temp_directory_path() / "vesko-bench-render-start";
    for (auto _ : state) {
        std::filesystem::remove_all(data);
        // Declared before the front end that refers to it, so it is destroyed after it.
        engine::Runtime rt(Options(data));
        engine::DesktopFrontEnd fe(rt, Desktop());
        rt.scenes().Request(0, engine::LoadSceneMode::Single, false);
        fe.Frame();
        // GL calls may return before the drawing is done; glFinish waits for it, so the time
        // covers the pixels too.
        glFinish();
    }
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RenderDenseLevelFrame(benchmark::State& state) {
    if (!Display().error().empty()) return state.SkipWithError(Display().error().c_str());
    auto data = std::filesystem::temp_directory_path() / "vesko-bench-render-level";
    std::filesystem::remove_all(data);
    {
        // A short-lived runtime saves the level number to the data directory and is gone before
        // the measured one starts on that directory.
        engine::Runtime rt(Options(data));
        engine::PlayerPrefs::SetInt("CurrentLevel", static_cast<int>(state.range(0)));
        engine::PlayerPrefs::Save();
    }
    engine::Runtime rt(Options(data));
    engine::DesktopFrontEnd fe(rt, Desktop());
    AutoPlay::Install(true, false);
    rt.scenes().Request(1, engine::LoadSceneMode::Single, false);
    while (rt.time().unscaledTime < 2.0) fe.Frame();
    auto& rs = engine::RenderSystem::Get();
    // Only rendering is timed: nothing in this loop steps the runtime, so the game stays at the
    // moment the two-second warm-up reached.
    for (auto _ : state) {
        rs.RenderFrame();
        glFinish();
    }
    state.counters["meshes"] = static_cast<double>(rs.lastList().meshes.size());
    state.counters["uiBatches"] = static_cast<double>(rs.lastList().ui.size());
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_RenderDenseLevelFrame)->Arg(48)->Unit(benchmark::kMillisecond);

}  // namespace
