// Per-frame cost of the tween manager with 10 000 running tweens.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "BenchSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"

using namespace engine;

namespace {

// 10 000 endless yoyo float tweens through a getter and a setter: the manager's own cost.
void BM_TweenUpdateFloats(benchmark::State& state) {
    Runtime rt(benchsupport::BenchOptions());
    std::vector<float> values(state.range(0));
    for (auto& v : values)
        Tweens::To<float>([&v] { return v; }, [&v](float x) { v = x; }, 1.f, 1.f)
            .SetEase(Ease::InOutSine)
            .SetLoops(-1, LoopType::Yoyo);
    rt.Step(1.0 / 60);
    TweenManager& m = TweenManager::Current();
    for (auto _ : state) {
        m.Update();
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TweenUpdateFloats)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A whole frame with 10 000 objects, each with an endless yoyo scale tween (the
// transform's setter and the target check included).
void BM_FrameWithScaleTweens(benchmark::State& state) {
    Runtime rt(benchsupport::BenchOptions());
    for (int i = 0; i < state.range(0); ++i)
        DOScale(GameObject::Create("o")->transform(), 1.2f, 0.5f)
            .SetEase(Ease::OutBack)
            .SetLoops(-1, LoopType::Yoyo);
    rt.Step(1.0 / 60);
    for (auto _ : state) rt.Step(1.0 / 60);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithScaleTweens)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Ten sequences of two steps per object, as a pulse on every caught item would make.
void BM_FrameWithPulseSequences(benchmark::State& state) {
    Runtime rt(benchsupport::BenchOptions());
    for (int i = 0; i < state.range(0); ++i) {
        Transform* t = GameObject::Create("o")->transform();
        Tweens::Sequence()
            .Append(DOScale(t, 1.05f, 0.1f).SetEase(Ease::OutBack))
            .Append(DOScale(t, 1.f, 0.1f).SetEase(Ease::InBack))
            .SetLoops(-1);
    }
    rt.Step(1.0 / 60);
    for (auto _ : state) rt.Step(1.0 / 60);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithPulseSequences)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
