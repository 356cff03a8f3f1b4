// One physics fixed step with N dynamic boxes resting on the ground: the engine's whole
// step (settings, layers and transforms in, the Bullet step, poses back out, trigger
// reports) against Bullet's stepSimulation alone on the very same bodies. The boxes
// never sleep (as the game's collectibles), so every one is synced every step. The sparse
// and the dense scene (boxes touching their neighbours) also run the engine against a
// bare Bullet world built the same way, both in the same run.

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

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

constexpr float kSparseSpacing = 1.5f, kSparseHeight = 0.6f;

// A grid of unit boxes 1.5 m apart, just above a ground plane.
void SparseEngineScene(int n) {
    int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    GameObject::Create("ground")->AddComponent<PlaneCollider>();
    for (int i = 0; i < n; ++i) {
        GameObject* go = GameObject::Create("box");
        go->transform()->SetPosition({static_cast<float>(i % side) * kSparseSpacing, kSparseHeight,
                                      static_cast<float>(i / side) * kSparseSpacing});
        go->AddComponent<BoxCollider>();
        go->AddComponent<Rigidbody>()->sleepThreshold = 0;
    }
}

// The sparse grid with (range 1) a trigger zone over a tenth of the boxes, settled for
// two seconds.
PhysicsWorld& Scene(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    SparseEngineScene(n);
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
    // What the step spends outside Bullet's internal step, per body: should stay flat as
    // the body count grows.
    state.counters["outside_ns_per_body"] =
        std::chrono::duration<double, std::nano>(total - timer.inside).count() /
        static_cast<double>(state.iterations()) / static_cast<double>(state.range(0));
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
    // Bullet's own share of the engine's figure of the same name.
    state.counters["outside_ns_per_body"] =
        std::chrono::duration<double, std::nano>(total - timer.inside).count() /
        static_cast<double>(state.iterations()) / static_cast<double>(state.range(0));
}

}  // namespace

// 10 000 boxes without the zone only: one more point for the per-body figure's flatness.
BENCHMARK(BM_EngineFixedStep)
    ->ArgsProduct({{500, 2000, 5000}, {0, 1}})
    ->Args({10000, 0})
    ->ArgNames({"boxes", "zone"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletStepOnly)
    ->ArgsProduct({{500, 2000, 5000}, {0, 1}})
    ->Args({10000, 0})
    ->ArgNames({"boxes", "zone"})
    ->Unit(benchmark::kMicrosecond);

namespace {

// The dense scene: unit boxes side by side on the ground plane, each touching its four
// neighbours, so that every box is in about five pairs (four neighbours' and diagonal
// neighbours' boxes shared with them, and the ground). Settled for two seconds.
void DenseEngineScene(int n) {
    int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    GameObject::Create("ground")->AddComponent<PlaneCollider>();
    for (int i = 0; i < n; ++i) {
        GameObject* go = GameObject::Create("box");
        go->transform()->SetPosition({static_cast<float>(i % side), 0.5f, static_cast<float>(i / side)});
        go->AddComponent<BoxCollider>();
        go->AddComponent<Rigidbody>()->sleepThreshold = 0;
    }
}

// A scene of unit boxes `spacing` apart at `height` over a ground plane in a Bullet world
// of its own, set up as the engine sets up its world and bodies: same broadphase, solver,
// shapes, margins, masses, damping and sleep settings, static objects left out of the
// per-step box update. The ground goes in first, as a scene file lists it.
class BareWorld {
public:
    BareWorld(int n, float spacing, float height) {
        world_.setGravity(btVector3(0, -9.81f, 0));
        world_.setForceUpdateAllAabbs(false);
        ground_.setCollisionShape(&plane_);
        ground_.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        world_.addCollisionObject(&ground_);
        ground_.setActivationState(ISLAND_SLEEPING);
        box_.setMargin(std::min(box_.getMargin(), 0.25f));
        btVector3 inertia;
        box_.calculateLocalInertia(1, inertia);
        // The engine's angular drag of 0.05 per second at this step, as its damping.
        float angularDamping = 1 - std::pow(1 - 0.05f * kDt, 1 / kDt);
        int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
        bodies_.reserve(n);
        for (int i = 0; i < n; ++i) {
            btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &box_, inertia);
            info.m_startWorldTransform.setOrigin(btVector3(static_cast<float>(i % side) * spacing, height,
                                                           static_cast<float>(i / side) * spacing));
            auto body = std::make_unique<btRigidBody>(info);
            body->setDamping(0, angularDamping);
            body->setSleepingThresholds(0, 0);
            world_.addRigidBody(body.get());
            bodies_.push_back(std::move(body));
        }
        for (int i = 0; i < 100; ++i) world_.stepSimulation(kDt, 0);
    }
    ~BareWorld() {
        for (auto& b : bodies_) world_.removeRigidBody(b.get());
        world_.removeCollisionObject(&ground_);
    }
    btDiscreteDynamicsWorld& world() { return world_; }

private:
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_{&config_};
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
    btStaticPlaneShape plane_{btVector3(0, 1, 0), 0};
    btCollisionObject ground_;
    btBoxShape box_{btVector3(0.5f, 0.5f, 0.5f)};
    std::vector<std::unique_ptr<btRigidBody>> bodies_;
};

// Pairs and touching pairs (a contact point at most touching) per box of a world.
void CountPairs(btDiscreteDynamicsWorld& w, int n, benchmark::State& state, const char* prefix) {
    btDispatcher* d = w.getDispatcher();
    int touching = 0;
    for (int i = 0; i < d->getNumManifolds(); ++i) {
        btPersistentManifold* m = d->getManifoldByIndexInternal(i);
        for (int k = 0; k < m->getNumContacts(); ++k)
            if (m->getContactPoint(k).getDistance() <= 0.01f) {
                ++touching;
                break;
            }
    }
    int pairs = w.getBroadphase()->getOverlappingPairCache()->getNumOverlappingPairs();
    state.counters[std::string(prefix) + "pairs_per_box"] = static_cast<double>(pairs) / n;
    state.counters[std::string(prefix) + "touching_per_box"] = static_cast<double>(touching) / n;
}

// The engine's whole fixed step (as BM_EngineFixedStep) on the scene made by `build`
// against stepSimulation on the same scene in a bare world, alternating within each
// iteration so that both see the same machine load. vs_bare is the engine's time over
// the bare world's; outside_ns_per_body is what the engine's step spends outside
// Bullet's internal step, per body.
template <class Build>
void AgainstBare(benchmark::State& state, Build build, float spacing, float height) {
    const int n = static_cast<int>(state.range(0));
    Runtime rt(benchsupport::BenchOptions());
    build(n);
    PhysicsWorld& world = PhysicsWorld::Current();
    for (int i = 0; i < 100; ++i) {
        world.Step(kDt);
        world.ReportTriggers();
    }
    BareWorld bare(n, spacing, height);
    TickTimer timer;
    world.dynamicsWorld().setInternalTickCallback(&TickTimer::Pre, &timer, true);
    world.dynamicsWorld().setInternalTickCallback(&TickTimer::Post, &timer, false);
    Clock::duration engine{}, bareTotal{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        world.Step(kDt);
        world.ReportTriggers();
        auto t1 = Clock::now();
        bare.world().stepSimulation(kDt, 0);
        auto t2 = Clock::now();
        engine += t1 - t0;
        bareTotal += t2 - t1;
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["vs_bare"] = static_cast<double>(engine.count()) / static_cast<double>(bareTotal.count());
    // Bullet's internal step in the engine's world over the whole bare step: what the
    // worlds' own layouts cost, apart from the engine's passes.
    state.counters["inside_vs_bare"] =
        static_cast<double>(timer.inside.count()) / static_cast<double>(bareTotal.count());
    state.counters["outside_ns_per_body"] =
        std::chrono::duration<double, std::nano>(engine - timer.inside).count() /
        static_cast<double>(state.iterations()) / n;
    CountPairs(world.dynamicsWorld(), n, state, "");
    CountPairs(bare.world(), n, state, "bare_");
}

// vs_bare should stay close to 1: the engine's own work per step is small against
// Bullet's at these counts.
void BM_DenseScene(benchmark::State& state) {
    AgainstBare(state, DenseEngineScene, 1, 0.5f);
}

// The sparse scene of BM_EngineFixedStep (boxes 1.5 m apart, no zone): no box touches
// another, so Bullet's share is mostly the broadphase and the ground contacts. Aim for
// vs_bare: at most 1.05 from 5 000 boxes up.
void BM_SparseScene(benchmark::State& state) {
    AgainstBare(state, SparseEngineScene, kSparseSpacing, kSparseHeight);
}

}  // namespace

BENCHMARK(BM_SparseScene)->Arg(2000)->Arg(5000)->Arg(10000)->ArgName("boxes")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DenseScene)->Arg(500)->Arg(2000)->Arg(5000)->ArgName("boxes")->Unit(benchmark::kMicrosecond);

namespace {

// Creating the dense scene's boxes (collider first, then the body, as a scene file
// builds them) and the first step that brings them into the simulation, per box: should
// stay flat as the count grows.
void BM_CreateBodies(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto rt = std::make_unique<Runtime>(benchsupport::BenchOptions());
        state.ResumeTiming();
        DenseEngineScene(n);
        PhysicsWorld::Current().Step(kDt);
        state.PauseTiming();  // the runtime's teardown is not creation
        rt.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_CreateBodies)->Arg(500)->Arg(2000)->Arg(5000)->ArgName("boxes")->Unit(benchmark::kMillisecond);
