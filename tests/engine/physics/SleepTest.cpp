// Bodies that fell asleep at rest wake up when what holds them goes away or changes:
// the support removed, deactivated, disabled, refiltered by the layer matrix or reshaped,
// and gravity switched on. Each case is checked against a body that was really asleep.

#include <functional>
#include <ostream>

#include "PhysicsFixture.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"

using namespace engine;
using namespace physicstest;

namespace {

// What a case does to the floor (a static 10 × 1 × 10 box on the Ground layer), the box
// under the sleeper (a dynamic unit box on the floor, when the case has one) or the
// sleeper itself, once the sleeper is asleep.
struct Stack {
    BoxCollider* floor;
    Rigidbody* under;  // null unless `stacked`
    Rigidbody* sleeper;
};
struct WakeCase {
    const char* name;
    bool stacked;
    std::function<void(Stack&)> act;
};
void PrintTo(const WakeCase& c, std::ostream* os) {
    *os << c.name;
}

class WakeTest : public PhysicsTest, public ::testing::WithParamInterface<WakeCase> {};

}  // namespace

TEST_P(WakeTest, SleepingBodyFallsWhenItsSupportGoesAway) {
    const WakeCase& c = GetParam();
    Stack s{};
    s.floor = StaticBox("floor", {0, -0.5f, 0}, {10, 1, 10}, kGround);
    float rest = 0.5f;
    if (c.stacked) {
        s.under = DynamicBox("under", {0, 0.5f, 0}, kCollectible);
        rest = 1.5f;
    }
    s.sleeper = DynamicBox("sleeper", {0, rest, 0}, kPlayer);
    Seconds(3);
    ASSERT_TRUE(s.sleeper->IsSleeping()) << "the body must be asleep before the change";
    ASSERT_NEAR(s.sleeper->transform()->position().y, rest, 0.02f);

    c.act(s);
    Seconds(0.6f);
    // Falling freely for 0.6 s drops it 1.8 m; a stacked one lands on the floor 1 m lower.
    EXPECT_LT(s.sleeper->transform()->position().y, rest - 0.8f) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Triggers, WakeTest,
    ::testing::Values(
        WakeCase{"FloorDestroyed", false, [](Stack& s) { Destroy(s.floor->gameObject()); }},
        WakeCase{"FloorDestroyedImmediately", false,
                 [](Stack& s) { DestroyImmediate(s.floor->gameObject()); }},
        WakeCase{"FloorDeactivated", false, [](Stack& s) { s.floor->gameObject()->SetActive(false); }},
        WakeCase{"FloorColliderDisabled", false, [](Stack& s) { s.floor->SetEnabled(false); }},
        WakeCase{"FloorBecomesATrigger", false, [](Stack& s) { s.floor->SetIsTrigger(true); }},
        // Shrunk to a box that is no longer under the sleeper (which rests at the origin).
        WakeCase{"FloorSizeChanged", false,
                 [](Stack& s) {
                     s.floor->transform()->SetPosition({3, -0.5f, 0});
                     s.floor->SetSize({1, 1, 1});
                 }},
        WakeCase{"FloorCentreMoved", false,
                 [](Stack& s) {
                     s.floor->SetCenter({20, 0, 0});
                 }},
        WakeCase{"FloorScaledDown", false,
                 [](Stack& s) {
                     // Moving a static collider alone leaves resting bodies be; the new scale does not.
                     s.floor->transform()->SetPosition({6, -0.5f, 0});
                     s.floor->transform()->SetLocalScale({0.1f, 1, 0.1f});
                 }},
        WakeCase{"LayersSetToIgnoreEachOther", false,
                 [](Stack&) { Physics::IgnoreLayerCollision(kPlayer, kGround, true); }},
        WakeCase{"DynamicBodyUnderneathDestroyed", true, [](Stack& s) { Destroy(s.under->gameObject()); }},
        WakeCase{"DynamicBodyUnderneathDeactivated", true,
                 [](Stack& s) { s.under->gameObject()->SetActive(false); }},
        WakeCase{"BodyUnderneathTurnedToIgnoreIt", true,
                 [](Stack&) { Physics::IgnoreLayerCollision(kPlayer, kCollectible, true); }}),
    [](const ::testing::TestParamInfo<WakeCase>& info) { return std::string(info.param.name); });

// A body that fell asleep floating without gravity falls once its gravity is switched
// on, or once the world's gravity comes back.
TEST_F(PhysicsTest, SleepingBodyFallsWhenGravityIsSwitchedOn) {
    const float drop = 0.5f * 9.81f * 0.25f;  // g t² / 2 after half a second
    Rigidbody* own = DynamicBox("own", {0, 5, 0});
    own->useGravity = false;
    Seconds(3);
    ASSERT_TRUE(own->IsSleeping());
    own->useGravity = true;
    Seconds(0.5f);
    EXPECT_NEAR(own->transform()->position().y, 5 - drop, 0.1f);

    Vector3 saved = Physics::gravity();
    Physics::SetGravity(Vector3::zero());
    Rigidbody* world = DynamicBox("world", {5, 5, 0});
    Seconds(3);
    ASSERT_TRUE(world->IsSleeping());
    Physics::SetGravity(saved);
    Seconds(0.5f);
    EXPECT_NEAR(world->transform()->position().y, 5 - drop, 0.1f);
}
