// Trigger reports: enter, stay and exit to both sides, once per collider pair, in step
// order; exits when a collider in a zone is destroyed, deactivated or disabled; zones
// on a moving player that switch layers and catch what falls in.

#include <algorithm>
#include <stdexcept>

#include <ostream>

#include "PhysicsFixture.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"

using namespace engine;
using namespace physicstest;
using Journal = std::vector<std::string>;

namespace {

// The journal lines that mention `name`, without stays.
Journal About(const Journal& j, const std::string& name) {
    Journal out;
    for (auto& line : j)
        if (line.find(name) != std::string::npos) out.push_back(line);
    return out;
}

int CountOf(const Journal& j, const std::string& line) {
    return static_cast<int>(std::count(j.begin(), j.end(), line));
}

class Thrower : public Behaviour {
    VESKO_TYPE(Thrower, Behaviour)
public:
    void OnTriggerEnter(Collider*) override { throw std::runtime_error("zone trouble"); }
};
VESKO_REGISTER(Thrower);

}  // namespace

TEST_F(PhysicsTest, NestedZonesReportEnterAndExitInOrderToBothSides) {
    LogCapture log(rt->log());
    GameObject* outer = StaticBox("outer", {0, 0, 0}, {4, 4, 4}, 0, true)->gameObject();
    outer->AddComponent<Thrower>();  // its exception ends its own callback only
    outer->AddComponent<TriggerLog>();
    auto* inner = StaticBox("inner", {0, 0, 0}, {1, 1, 1}, 0, true)->gameObject()->AddComponent<TriggerLog>();
    // A static box in a static zone: no rigid body on either side, no report.
    StaticBox("rock", {-1, 0, 1}, {0.5f, 0.5f, 0.5f})->gameObject()->AddComponent<TriggerLog>();
    // One ball falls through both zones, one only through the outer.
    for (auto [name, x] : {std::pair{"ballA", 0.f}, std::pair{"ballB", 1.5f}}) {
        GameObject* ball = Object(name, {x, 4, 0});
        ball->AddComponent<SphereCollider>()->SetRadius(0.25f);
        ball->AddComponent<Rigidbody>();
        ball->AddComponent<TriggerLog>();
    }
    Seconds(2);
    EXPECT_EQ(About(journal, "ballA"),
              (Journal{"outer.Enter(ballA)", "ballA.Enter(outer)", "inner.Enter(ballA)", "ballA.Enter(inner)",
                       "inner.Exit(ballA)", "ballA.Exit(inner)", "outer.Exit(ballA)", "ballA.Exit(outer)"}));
    EXPECT_EQ(About(journal, "ballB"), (Journal{"outer.Enter(ballB)", "ballB.Enter(outer)",
                                                "outer.Exit(ballB)", "ballB.Exit(outer)"}));
    EXPECT_TRUE(About(journal, "rock").empty());
    EXPECT_EQ(log.Count("Exception in Thrower.OnTriggerEnter on 'outer': zone trouble"), 2);
    // About 0.15 s in the inner zone at ~6.5 m/s: stays in the steps between.
    EXPECT_GE(inner->stays, 3);
    EXPECT_LE(inner->stays, 12);
}

namespace {
enum class Leave { Destroy, Deactivate, DisableCollider };
struct LeaveCase {
    const char* name;
    Leave how;
};
void PrintTo(const LeaveCase& c, std::ostream* os) {
    *os << c.name;
}
class LeaveZoneTest : public PhysicsTest, public ::testing::WithParamInterface<LeaveCase> {};
}  // namespace

TEST_P(LeaveZoneTest, ObjectGoneInsideAZoneLeavesItWithOneExit) {
    StaticBox("ground", {0, -0.5f, 0}, {10, 1, 10}, kGround);
    auto* zone = StaticBox("zone", {0, 1, 0}, {3, 2, 3}, 0, true)->gameObject()->AddComponent<TriggerLog>();
    Rigidbody* box = DynamicBox("box", {0, 1, 0}, kCollectible);
    box->gameObject()->AddComponent<TriggerLog>();
    Seconds(0.5f);
    ASSERT_EQ(journal, (Journal{"zone.Enter(box)", "box.Enter(zone)"}));
    EXPECT_GT(zone->stays, 0);

    Ref<GameObject> obj = box->gameObject();
    switch (GetParam().how) {
        case Leave::Destroy:
            Destroy(obj.get());
            break;
        case Leave::Deactivate:
            obj->SetActive(false);
            break;
        case Leave::DisableCollider:
            obj->GetComponent<BoxCollider>()->SetEnabled(false);
            break;
    }
    Steps(1);  // a destroyed object goes at the end of this frame, after its last stay
    // The zone hears of it; the side that went hears nothing.
    EXPECT_EQ(journal, (Journal{"zone.Enter(box)", "box.Enter(zone)", "zone.Exit(box)"}));
    int staysBefore = zone->stays;
    Steps(5);
    EXPECT_EQ(zone->stays, staysBefore) << "no reports for a gone pair";
    EXPECT_EQ(journal.size(), 3u);

    if (GetParam().how == Leave::Destroy) {
        EXPECT_FALSE(obj);
        return;
    }
    // Back in the zone: a new enter at the next step.
    if (GetParam().how == Leave::Deactivate)
        obj->SetActive(true);
    else
        obj->GetComponent<BoxCollider>()->SetEnabled(true);
    Steps(1);
    EXPECT_EQ(CountOf(journal, "zone.Enter(box)"), 2);
    EXPECT_EQ(CountOf(journal, "box.Enter(zone)"), 2);
}

INSTANTIATE_TEST_SUITE_P(Ways, LeaveZoneTest,
                         ::testing::Values(LeaveCase{"Destroy", Leave::Destroy},
                                           LeaveCase{"Deactivate", Leave::Deactivate},
                                           LeaveCase{"DisableCollider", Leave::DisableCollider}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// The first zone below the player: what enters falls (its layer ignores the ground).
class LayerSwitcher : public Behaviour {
    VESKO_TYPE(LayerSwitcher, Behaviour)
public:
    int enters = 0, exits = 0;
    void OnTriggerEnter(Collider* other) override {
        ++enters;
        other->gameObject()->SetLayer(kFalling);
    }
    void OnTriggerExit(Collider* other) override {
        ++exits;
        other->gameObject()->SetLayer(kCollectible);
    }
};
VESKO_REGISTER(LayerSwitcher);

// The catch zone: takes what reaches it.
class Catcher : public Behaviour {
    VESKO_TYPE(Catcher, Behaviour)
public:
    int catches = 0;
    void OnTriggerEnter(Collider* other) override {
        ++catches;
        Destroy(other->gameObject());
    }
};
VESKO_REGISTER(Catcher);

// Slides the player along x by its transform until it is under the items.
class PlayerMover : public Behaviour {
    VESKO_TYPE(PlayerMover, Behaviour)
public:
    void Update() override {
        Vector3 p = transform()->position();
        if (p.x < -1) transform()->SetPosition({p.x + 2 * kDt, p.y, p.z});
    }
};
VESKO_REGISTER(PlayerMover);

}  // namespace

TEST_F(PhysicsTest, PlayerZonesSwitchLayersAndCatchWhatFallsIn) {
    StaticBox("ground", {0, -0.25f, 0}, {40, 0.5f, 40}, kGround);
    // The zones reach below the ground; a trigger on a (kinematic) body would report it.
    Physics::IgnoreLayerCollision(kPlayer, kGround);
    GameObject* player = Object("player", {-8, 0, 0}, kPlayer);
    player->AddComponent<Rigidbody>()->isKinematic = true;
    player->AddComponent<TriggerLog>();
    player->AddComponent<PlayerMover>();
    auto zone = [&](const char* name, float y, float height) {
        GameObject* z = Object(name, {0, 0, 0}, kPlayer);
        z->transform()->SetParent(player->transform(), false);
        z->transform()->SetLocalPosition({0, y, 0});
        auto* box = z->AddComponent<BoxCollider>();
        box->SetSize({6, height, 6});
        box->SetIsTrigger(true);
        return z;
    };
    auto* switcher = zone("fallZone", 0.25f, 3.5f)->AddComponent<LayerSwitcher>();
    auto* catcher = zone("catchZone", -1.75f, 1.5f)->AddComponent<Catcher>();
    std::vector<Ref<GameObject>> items;
    for (float x : {0.f, 1.f}) {
        Rigidbody* item = DynamicBox(x == 0 ? "item0" : "item1", {x, 0.5f, 0}, kCollectible);
        item->sleepThreshold = 0;
        items.emplace_back(item->gameObject());
    }
    Seconds(1);
    ASSERT_TRUE(items[0] && items[1]);
    EXPECT_NEAR(items[0]->transform()->position().y, 0.5f, 0.02f)
        << "resting on the ground before the player comes";

    Seconds(5);
    EXPECT_FALSE(items[0]);
    EXPECT_FALSE(items[1]);
    EXPECT_EQ(catcher->catches, 2);
    EXPECT_EQ(switcher->enters, 2);
    EXPECT_EQ(switcher->exits, 2) << "a caught item leaves the first zone as it is destroyed";
    // The player's object hears what its child zones hear: both zones, enter and exit.
    for (const char* item : {"item0", "item1"}) {
        EXPECT_EQ(CountOf(journal, std::string("player.Enter(") + item + ")"), 2) << item;
        EXPECT_EQ(CountOf(journal, std::string("player.Exit(") + item + ")"), 2) << item;
    }
}
