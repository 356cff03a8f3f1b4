// Per-frame cost of the object world: the update loop and tag lookup.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "BenchSupport.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Runtime.h"

using namespace engine;

namespace {

class EmptyUpdate : public Behaviour {
    VESKO_TYPE(EmptyUpdate, Behaviour)
public:
    void Update() override {}
};
VESKO_REGISTER(EmptyUpdate);

// A whole frame (every phase) with N objects, one behaviour each with an empty Update;
// items per second against N shows whether the cost per behaviour stays flat.
void BM_FrameWithEmptyUpdates(benchmark::State& state) {
    Runtime rt(benchsupport::BenchOptions());
    for (int i = 0; i < state.range(0); ++i) GameObject::Create("o")->AddComponent<EmptyUpdate>();
    rt.Step(1.0 / 60);
    for (auto _ : state) rt.Step(1.0 / 60);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithEmptyUpdates)->Arg(10000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Tag lookup among `total` objects of which `tagged` carry the tag: should follow `tagged`.
void BM_FindGameObjectsWithTag(benchmark::State& state) {
    Runtime rt(benchsupport::BenchOptions());
    int total = static_cast<int>(state.range(0)), tagged = static_cast<int>(state.range(1));
    for (int i = 0; i < total; ++i) {
        GameObject* g = GameObject::Create("o");
        if (i % (total / tagged) == 0) g->SetTag("Player");
    }
    for (auto _ : state) {
        auto found = GameObject::FindGameObjectsWithTag("Player");
        benchmark::DoNotOptimize(found.data());
    }
}
BENCHMARK(BM_FindGameObjectsWithTag)->Args({10000, 100})->Args({100000, 100})->Args({10000, 1000});

}  // namespace
