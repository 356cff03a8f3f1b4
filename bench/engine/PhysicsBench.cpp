// One physics fixed step with N dynamic boxes resting on the ground: the engine's whole
// step (settings, layers and transforms in, the Bullet step, poses back out, trigger
// reports) against Bullet's stepSimulation alone on the very same bodies. The boxes
// never sleep (as the game's collectibles), so every one is synced every step.

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <filesystem>

#include "BenchSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PlaneCollider.h"
#include "engine/physics/Rigidbody.h"

using namespace engine;

namespace {

constexpr float kDt = 0.02f;

// A grid of boxes 1.5 m apart on a ground plane, with (range 1) a trigger zone over a
// tenth of them, settled for two seconds.
PhysicsWorld& Scene(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    GameObject::Create("ground")->AddComponent<PlaneCollider>();
    for (int i = 0; i < n; ++i) {
        GameObject* go = GameObject::Create("box");
        go->transform()->SetPosition({(i % side) * 1.5f, 0.6f, (i / side) * 1.5f});
        go->AddComponent<BoxCollider>();
        go->AddComponent<Rigidbody>()->sleepThreshold = 0;
    }
    if (state.range(1)) {
        GameObject* zone = GameObject::Create("zone");
        float width = side * 1.5f;
        zone->transform()->SetPosition({width / 2, 0.5f, width * 0.05f});
        auto* box = zone->AddComponent<BoxCollider>();
        box->SetSize({width, 1, width * 0.1f});
        box->SetIsTrigger(true);
    }
    PhysicsWorld& world = PhysicsWorld::Current();
    for (int i = 0; i < 100; ++i) {
        world.Step(kDt);
        world.ReportTriggers();
    }
    return world;
}

using Clock = std::chrono::steady_clock;

// Time inside Bullet's step, from its own pre- and post-tick callbacks, so that the
// engine's share is measured within the same iterations (robust on a busy machine).
struct TickTimer {
    Clock::time_point start;
    Clock::duration inside{};
    static void Pre(btDynamicsWorld* w, btScalar) {
        static_cast<TickTimer*>(w->getWorldUserInfo())->start = Clock::now();
    }
    static void Post(btDynamicsWorld* w, btScalar) {
        auto* t = static_cast<TickTimer*>(w->getWorldUserInfo());
        t->inside += Clock::now() - t->start;
    }
};

void BM_EngineFixedStep(benchmark::State& state) {
    Runtime rt(benchsupport::BenchOptions());
    PhysicsWorld& world = Scene(state);
    TickTimer timer;
    world.dynamicsWorld().setInternalTickCallback(&TickTimer::Pre, &timer, true);
    world.dynamicsWorld().setInternalTickCallback(&TickTimer::Post, &timer, false);
    Clock::duration total{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        world.Step(kDt);
        world.ReportTriggers();
        total += Clock::now() - t0;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    // The whole engine step over Bullet's internal step alone.
    state.counters["vs_bullet_step"] =
        static_cast<double>(total.count()) / static_cast<double>(timer.inside.count());
}

void BM_BulletStepOnly(benchmark::State& state) {
    Runtime rt(benchsupport::BenchOptions());
    btDiscreteDynamicsWorld& bullet = Scene(state).dynamicsWorld();
    TickTimer timer;
    bullet.setInternalTickCallback(&TickTimer::Pre, &timer, true);
    bullet.setInternalTickCallback(&TickTimer::Post, &timer, false);
    Clock::duration total{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        bullet.stepSimulation(kDt, 0);
        total += Clock::now() - t0;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    // stepSimulation over its internal step: divide the engine's figure by this one for
    // the engine's step against stepSimulation.
    state.counters["vs_bullet_step"] =
        static_cast<double>(total.count()) / static_cast<double>(timer.inside.count());
}

}  // namespace

BENCHMARK(BM_EngineFixedStep)
    ->ArgsProduct({{500, 2000}, {0, 1}})
    ->ArgNames({"boxes", "zone"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletStepOnly)
    ->ArgsProduct({{500, 2000}, {0, 1}})
    ->ArgNames({"boxes", "zone"})
    ->Unit(benchmark::kMicrosecond);
