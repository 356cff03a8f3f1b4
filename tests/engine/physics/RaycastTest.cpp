// Ray casts by layer mask: the nearest hit, every hit in order, triggers on request, the
// ground plane from above only, and colliders moved since the last step.

#include "PhysicsFixture.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

using namespace engine;
using namespace physicstest;

namespace {

class RaycastTest : public PhysicsTest {
protected:
    // Lines up boxes along +z at height 1, the height of the ray. A box is hit on its near face,
    // at its centre minus half its depth: hidden at 1.5 - 0.1 = 1.4, zone at 2.5, near at 4.5, far
    // at 9.5. The part sits at 16 - 1 = 15 and is hit at 14.5.
    RaycastTest() {
        GroundPlane();  // y = 0
        zone = StaticBox("zone", {0, 1, 3}, {1, 1, 1}, 0, true);
        near = StaticBox("near", {0, 1, 5}, {1, 1, 1}, kCollectible);
        far = StaticBox("far", {0, 1, 10}, {1, 1, 1}, kPlayer);
        hidden = StaticBox("hidden", {0, 1, 1.5f}, {0.2f, 0.2f, 0.2f}, 2);  // "Ignore Raycast"
        // A body whose box sits on a child on another layer.
        GameObject* body = Object("body", {0, 1, 16});
        rb = body->AddComponent<Rigidbody>();
        rb->isKinematic = true;
        GameObject* part = Object("part", {0, 0, 0}, kFalling);
        // The false keeps the local position instead of the world position, and the next line then
        // sets the offset from the body.
        part->transform()->SetParent(body->transform(), false);
        part->transform()->SetLocalPosition({0, 0, -1});
        child = part->AddComponent<BoxCollider>();
    }
    const Vector3 origin{0, 1, 0};
    const Vector3 forward{0, 0, 1};
    BoxCollider *zone, *near, *far, *hidden, *child;
    Rigidbody* rb;
};

}  // namespace

// Each row changes the mask, the trigger rule or the reach and names the box that must be hit
// first. With the default mask the hidden box is passed over although it is the nearest. Layer 8
// finds the child although its body is on layer 0, so the collider's own layer counts.
TEST_F(RaycastTest, NearestHitByLayerMask) {
    struct Case {
        const char* what;
        int mask;
        QueryTriggerInteraction triggers;
        float maxDistance;
        BoxCollider* expected;
        float distance;
    };
    const Case cases[] = {
        {"triggers count by default", Physics::kDefaultRaycastLayers, QueryTriggerInteraction::UseGlobal, 100,
         zone, 2.5f},
        {"triggers ignored", Physics::kDefaultRaycastLayers, QueryTriggerInteraction::Ignore, 100, near,
         4.5f},
        {"Ignore Raycast only when asked", 1 << 2, QueryTriggerInteraction::Ignore, 100, hidden, 1.4f},
        {"one layer", 1 << kPlayer, QueryTriggerInteraction::UseGlobal, 100, far, 9.5f},
        {"a child's own layer", 1 << kFalling, QueryTriggerInteraction::UseGlobal, Physics::kInfinity, child,
         14.5f},
        {"out of reach", 1 << kPlayer, QueryTriggerInteraction::UseGlobal, 9, nullptr, 0},
        {"nothing on that layer", 1 << kGround, QueryTriggerInteraction::UseGlobal, 100, nullptr, 0},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        // The direction is three units long on purpose: distances must still be in world units and
        // not in multiples of the direction.
        bool got = Physics::Raycast(origin, forward * 3, c.maxDistance, c.mask, &hit, c.triggers);
        ASSERT_EQ(got, c.expected != nullptr) << c.what;
        if (!got) continue;
        EXPECT_EQ(hit.collider.get(), c.expected) << c.what;
        EXPECT_NEAR(hit.distance, c.distance, 2e-3f) << c.what;
        // The ray starts at z = 0 and runs along z, so the z of the hit point equals the distance.
        EXPECT_NEAR(hit.point.z, c.distance, 2e-3f) << c.what;
        EXPECT_NEAR(hit.normal.z, -1.f, 1e-3f) << c.what;
    }
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(origin, forward, &hit, 100, 1 << kFalling));
    EXPECT_EQ(hit.rigidbody(), rb);
    EXPECT_EQ(hit.transform(), rb->transform()) << "a body's collider reports the body's transform";
}

TEST_F(RaycastTest, AllHitsNearestFirstAndTheGroundFromAbove) {
    // All layers are asked for, so the hidden box and the trigger are both reported. The ground is
    // not, because the ray runs parallel to it at height 1.
    auto hits = Physics::RaycastAll(origin, forward, 100, Physics::kAllLayers);
    std::vector<std::string> names;
    for (auto& h : hits) names.push_back(h.collider->gameObject()->name);
    EXPECT_EQ(names, (std::vector<std::string>{"hidden", "zone", "near", "far", "part"}));

    RaycastHit hit;
    // Starts at x = 2, beside the row of boxes, so that only the ground is below.
    ASSERT_TRUE(Physics::Raycast({2, 5, 0}, {0, -1, 0}, &hit));
    EXPECT_EQ(hit.collider->gameObject()->name, "ground");
    EXPECT_NEAR(hit.distance, 5.f, 1e-5f);
    EXPECT_EQ(hit.normal, Vector3(0, 1, 0));
    EXPECT_FALSE(Physics::Raycast({2, -5, 0}, {0, 1, 0}, &hit)) << "the plane is solid from above only";
}

TEST_F(RaycastTest, SeesCollidersMovedSinceTheLastStep) {
    Steps(1);
    // No step follows the move, so the query itself has to notice the new position: 7 - 0.5 = 6.5.
    near->transform()->SetPosition({0, 1, 7});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(origin, forward, &hit, 100, 1 << kCollectible));
    EXPECT_NEAR(hit.distance, 6.5f, 2e-3f);
    // Only the body is moved; its child must follow. The part is now at 30 - 1 = 29 and its near
    // face at 28.5.
    rb->transform()->SetPosition({0, 1, 30});
    ASSERT_TRUE(Physics::Raycast(origin, forward, &hit, 100, 1 << kFalling));
    EXPECT_NEAR(hit.distance, 28.5f, 2e-3f);
    // Switching the collider off must also take effect in the next query, without a step.
    near->SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast(origin, forward, &hit, 100, 1 << kCollectible));
}
