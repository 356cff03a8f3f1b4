// Per-frame cost of the object world: the update loop and tag lookup.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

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

// The plain loop a frame's Update walk is held against: small objects made one after
// another, each called through its virtual Update (kept a real call, as the world's is).
struct PlainUpdate {
    virtual ~PlainUpdate() = default;
    [[gnu::noinline]] virtual void Update() { benchmark::ClobberMemory(); }
};

// A whole frame (every phase) with N objects, one behaviour each with an empty Update;
// items per second against N shows whether the cost per behaviour stays flat.
// vs_virtual_loop is the frame's time over a plain virtual loop of as many calls, run
// alternately in each iteration so that both see the same machine load: the price of
// the world's bookkeeping and of its objects' memory per behaviour. Aim: at most 2.
void BM_FrameWithEmptyUpdates(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Runtime rt(benchsupport::BenchOptions());
    for (int i = 0; i < state.range(0); ++i) GameObject::Create("o")->AddComponent<EmptyUpdate>();
    std::vector<std::unique_ptr<PlainUpdate>> plain;
    for (int i = 0; i < state.range(0); ++i) plain.push_back(std::make_unique<PlainUpdate>());
    rt.Step(1.0 / 60);
    Clock::duration frame{}, loop{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        rt.Step(1.0 / 60);
        auto t1 = Clock::now();
        for (auto& p : plain) {
            benchmark::DoNotOptimize(p.get());
            p->Update();
        }
        auto t2 = Clock::now();
        frame += t1 - t0;
        loop += t2 - t1;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["vs_virtual_loop"] =
        static_cast<double>(frame.count()) / static_cast<double>(loop.count());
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
