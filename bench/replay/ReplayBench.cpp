// What recording costs a level frame, and how fast a recorded session replays.
//
// RecordingShare: a frame of the densest level with the bot steering, and the recorder's
// part of it (the frame's record and transform hash, a digest every 60 frames) timed
// apart; "share_pct" is the recorder's time over the rest of the frame's.
// BotRunReplay: the bot's 400-second run (--autoplay --seconds 400), recorded once, then
// replayed headless and unpaced to its digests; "x_realtime" is game time over wall time.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneSystem.h"
#include "engine/core/Time.h"
#include "engine/replay/ReplayPlayer.h"
#include "engine/replay/ReplayReader.h"
#include "engine/replay/ReplayRecorder.h"
#include "game/RegisterTypes.h"
#include "game/bot/AutoPlay.h"
#include "game/round/LevelLoader.h"

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr int kDensest = 45;  // zero-based: the level with the most items
const std::filesystem::path kTmp = std::filesystem::temp_directory_path();

engine::RuntimeOptions Options(const std::string& name) {
    engine::RuntimeOptions o;
    o.console = false;
    o.headless = true;
    o.dataDir = kTmp / name;
    std::filesystem::remove_all(o.dataDir);
    o.resourcesDir = VESKO_SOURCE_DIR "/resources";
    o.seed = 1;
    return o;
}

void RecordingShare(benchmark::State& state) {
    const auto o = Options("vesko-bench-replay-level");
    game::RegisterTypes();
    auto rt = std::make_unique<engine::Runtime>(o);
    engine::PlayerPrefs::SetInt("CurrentLevel", kDensest);
    auto recorder = std::make_unique<engine::ReplayRecorder>(*rt, kTmp / "vesko-bench-level.vreplay",
                                                             std::map<std::string, std::string>{});
    AutoPlay::Install(true, true);
    rt->scenes().Request(1, engine::LoadSceneMode::Single, false);
    rt->Step(kFrame);
    auto* loader = engine::FindObjectOfType<LevelLoader>();
    if (!loader || !loader->placed()) {
        state.SkipWithError("the level did not load");
        return;
    }
    for (int i = 0; i < 60; ++i) rt->Step(kFrame);  // settle, start moving

    // The recorder's part of each frame timed apart from the rest of the frame: the tap is
    // called here around a step that runs without it.
    rt->SetSessionTap(nullptr);
    using clock = std::chrono::steady_clock;
    double frame = 0, recording = 0;
    long n = rt->time().frameCount;
    for (auto _ : state) {
        ++n;
        const auto t0 = clock::now();
        recorder->BeginFrame(n, kFrame);
        const auto t1 = clock::now();
        rt->Step(kFrame);
        const auto t2 = clock::now();
        recorder->EndFrame(n);
        const auto t3 = clock::now();
        frame += std::chrono::duration<double, std::micro>(t2 - t1).count();
        recording += std::chrono::duration<double, std::micro>((t1 - t0) + (t3 - t2)).count();
    }
    recorder->Finish();
    const double frames = static_cast<double>(state.iterations());
    state.counters["frame_us"] = frame / frames;
    state.counters["recording_us"] = recording / frames;
    state.counters["share_pct"] = 100 * recording / frame;
    recorder.reset();
    rt.reset();
    std::filesystem::remove_all(o.dataDir);
    std::filesystem::remove(kTmp / "vesko-bench-level.vreplay");
}

const std::filesystem::path kBotRun = kTmp / "vesko-bench-bot400.vreplay";
constexpr double kBotSeconds = 400;

void RecordBotRun() {
    const auto o = Options("vesko-bench-replay-bot");
    game::RegisterTypes();
    engine::Runtime rt(o);
    std::map<std::string, std::string> session{{"autoplay", "1"}};
    engine::ReplayRecorder recorder(rt, kBotRun, session);
    AutoPlay::Install(false, true, false);
    rt.scenes().Request(0, engine::LoadSceneMode::Single, false);
    rt.Run(kFrame, -1, kBotSeconds);
    recorder.Finish();
}

void BotRunReplay(benchmark::State& state) {
    RecordBotRun();
    const engine::ReplayData data = engine::ReplayReader::Read(kBotRun);
    double seconds = 0;
    long frames = 0;
    for (auto _ : state) {
        const auto dir = kTmp / "vesko-bench-replay-play";
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        auto start = std::chrono::steady_clock::now();
        engine::ReplayPlayer::PrepareDataDir(data, dir);
        auto o = Options("vesko-bench-replay-play");
        o.dataDir = dir;
        o.seed = data.header.seed;
        {
            engine::Runtime rt(o);
            engine::ReplayPlayer player(rt, data);
            AutoPlay::Install(false, true, false);
            rt.scenes().Request(0, engine::LoadSceneMode::Single, false);
            while (!player.done()) rt.Step(player.nextStep());
            if (player.failed()) state.SkipWithError(player.failure().c_str());
            frames = player.framesPlayed();
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::filesystem::remove_all(dir);
    }
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["x_realtime"] = kBotSeconds * static_cast<double>(state.iterations()) / seconds;
    std::filesystem::remove(kBotRun);
}

}  // namespace

// 1200 frames: twenty seconds of play, twenty digests.
BENCHMARK(RecordingShare)->Iterations(1200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BotRunReplay)->Iterations(3)->Unit(benchmark::kMillisecond);
