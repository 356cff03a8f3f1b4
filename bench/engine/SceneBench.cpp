// Removing a scene: the cost per root should stay flat as the root count grows.

#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Runtime.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

class DestroyListener : public Behaviour {
    VESKO_TYPE(DestroyListener, Behaviour)
public:
    void OnDestroy() override { benchmark::DoNotOptimize(this); }
};
VESKO_REGISTER(DestroyListener);

// A scene of N root objects (each with a behaviour that hears OnDisable/OnDestroy), removed.
void BM_RemoveSceneWithRoots(benchmark::State& state) {
    Runtime rt(benchsupport::BenchOptions());
    World& world = rt.world();
    for (auto _ : state) {
        state.PauseTiming();
        SceneData* scene = world.CreateScene("Many", "", -1);
        for (int i = 0; i < state.range(0); ++i)
            world.CreateObject("r", scene, true)->AddComponent<DestroyListener>();
        state.ResumeTiming();
        world.RemoveScene(scene);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RemoveSceneWithRoots)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace
