// A frame of the densest generated level, headless at 60 frames a second: physics, every
// component and the bot steering through the pointer. Reports the mean and the 99th
// percentile of the frame's cost; the "x4" run places three more copies of the level's
// items beside it to show how the cost grows with the item count. The bot looks up the
// level's managers and each item's collectible every frame: through the typed lookups
// that stays a few percent of the frame at most (a profile shows it under
// AutoPlay::Update), where casting every component made it a sixth.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneSystem.h"
#include "engine/core/Transform.h"
#include "game/RegisterTypes.h"
#include "game/bot/AutoPlay.h"
#include "game/round/LevelLoader.h"

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr int kDensest = 46;  // zero-based: the level with the most items

void LevelFrame(benchmark::State& state) {
    const int copies = static_cast<int>(state.range(0));
    engine::RuntimeOptions o;
    o.console = false;
    o.headless = true;
    o.dataDir = std::filesystem::temp_directory_path() / "vesko-bench-level";
    std::filesystem::remove_all(o.dataDir);
    o.resourcesDir = VESKO_SOURCE_DIR "/resources";
    game::RegisterTypes();
    auto rt = std::make_unique<engine::Runtime>(o);
    engine::PlayerPrefs::SetInt("CurrentLevel", kDensest);
    AutoPlay::Install(true, true);
    rt->scenes().Request(1, engine::LoadSceneMode::Single, false);
    rt->Step(kFrame);
    auto* loader = engine::FindObjectOfType<LevelLoader>();
    if (!loader || !loader->placed()) {
        state.SkipWithError("the level did not load");
        return;
    }
    for (int i = 1; i < copies; ++i) {
        engine::GameObject* extra = engine::Instantiate(loader->Levels[kDensest].get());
        extra->transform()->SetPosition({0, 0, 30.f * static_cast<float>(i)});
    }
    int items = static_cast<int>(engine::GameObject::FindGameObjectsWithTag("weapons").size());
    for (int i = 0; i < 60; ++i) rt->Step(kFrame);  // settle, start moving

    std::vector<double> costs;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        rt->Step(kFrame);
        costs.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(costs.begin(), costs.end());
    double sum = 0;
    for (double c : costs) sum += c;
    state.counters["items"] = items;
    state.counters["mean_us"] = costs.empty() ? 0 : sum / static_cast<double>(costs.size());
    state.counters["p99_us"] = costs.empty() ? 0 : costs[std::min(costs.size() - 1, costs.size() * 99 / 100)];
    rt.reset();
    std::filesystem::remove_all(o.dataDir);
}

}  // namespace

// 600 frames: ten seconds of play, items falling and being caught.
BENCHMARK(LevelFrame)->Arg(1)->Arg(4)->Iterations(600)->Unit(benchmark::kMicrosecond);
