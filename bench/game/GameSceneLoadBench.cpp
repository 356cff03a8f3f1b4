// Loading the "Game" scene in a fresh runtime up to its first frame, the level placed: what
// a player waits for between the splash and the round. Each iteration starts a new runtime
// (outside the timing), so nothing the previous load read is cached.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "engine/core/JsonReader.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneSystem.h"
#include "game/RegisterTypes.h"
#include "game/round/LevelLoader.h"

namespace {

void GameSceneFirstFrame(benchmark::State& state) {
    engine::RuntimeOptions o;
    o.console = false;
    o.headless = true;
    o.dataDir = std::filesystem::temp_directory_path() / "vesko-bench-game-load";
    o.resourcesDir = VESKO_SOURCE_DIR "/resources";
    game::RegisterTypes();
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(o.dataDir);
        auto rt = std::make_unique<engine::Runtime>(o);
        engine::PlayerPrefs::SetInt("CurrentLevel", static_cast<int>(state.range(0)));
        state.ResumeTiming();

        rt->scenes().Request(1, engine::LoadSceneMode::Single, false);
        rt->Step(1.0 / 60);

        state.PauseTiming();
        auto* loader = engine::FindObjectOfType<LevelLoader>();
        if (!loader || !loader->placed()) {
            state.SkipWithError("the level was not placed");
            break;
        }
        rt.reset();
        state.ResumeTiming();
    }
    std::filesystem::remove_all(o.dataDir);
}

// Reading the Game scene's file (about 200 KB, most of it indentation) into its document:
// the first step of the load above.
void GameSceneParse(benchmark::State& state) {
    const std::string text = engine::ReadFileBytes(VESKO_SOURCE_DIR "/resources/Scenes/Game.json");
    for (auto _ : state) {
        auto doc = engine::JsonReader::ParseOrdered(text, "Game.json");
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

}  // namespace

BENCHMARK(GameSceneParse)->Unit(benchmark::kMillisecond);
// The first level, and one past the last template (a random replay of one of them).
BENCHMARK(GameSceneFirstFrame)->Arg(0)->Arg(LevelLoader::kLevelCount)->Unit(benchmark::kMillisecond);
