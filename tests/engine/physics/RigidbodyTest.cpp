// Bodies under gravity on the ground, layers and the collision matrix, forces by mode,
// the transform sync in both directions, compound bodies and the reflected settings.

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include <ostream>
#include <string>

#include "PhysicsFixture.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneSerializer.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereCollider.h"
#include "engine/ui/RectTransform.h"

using namespace engine;
using namespace physicstest;

namespace {

// A box resting on a ground that is a plane or a static box.
struct GroundCase {
    const char* name;
    bool plane;
};
void PrintTo(const GroundCase& c, std::ostream* os) {
    *os << c.name;
}

class GroundTest : public PhysicsTest, public ::testing::WithParamInterface<GroundCase> {
protected:
    void MakeGround() {
        if (GetParam().plane)
            GroundPlane();
        else
            StaticBox("ground", {0, -0.5f, 0}, {20, 1, 20}, kGround);
    }
};

}  // namespace

TEST_P(GroundTest, BoxComesToRestOnTheGround) {
    MakeGround();
    Rigidbody* box = DynamicBox("box", {0, 3, 0}, kCollectible);
    Seconds(3);
    EXPECT_NEAR(box->transform()->position().y, 0.5f, 0.02f);
    EXPECT_NEAR(box->velocity().magnitude(), 0.f, 0.05f);
    EXPECT_EQ(box->transform()->position(), box->position()) << "the transform follows the body";
}

// Bullet's broadphase and islands follow the order objects enter its world: a ground made
// before its boxes enters before them, as in a world built by hand, whatever the flush
// that brings both in.
TEST_P(GroundTest, GroundEntersTheSimulationBeforeTheBodiesMadeAfterIt) {
    MakeGround();
    for (int i = 0; i < 3; ++i) DynamicBox("box" + std::to_string(i), {2.f * static_cast<float>(i), 1, 0});
    Steps(1);
    const btCollisionObjectArray& objects = PhysicsWorld::Current().dynamicsWorld().getCollisionObjectArray();
    ASSERT_EQ(objects.size(), 4);
    EXPECT_EQ(objects[0]->getUserPointer(), GameObject::Find("ground")->GetComponent<Collider>());
    for (int i = 1; i < 4; ++i) EXPECT_NE(btRigidBody::upcast(objects[i]), nullptr) << i;
}

TEST_P(GroundTest, BoxOnALayerThatIgnoresTheGroundFallsThrough) {
    MakeGround();
    Rigidbody* box = DynamicBox("box", {0, 3, 0}, kFalling);
    Seconds(2);
    // Free fall from 3 m for 2 s ends about 16.6 m below the ground.
    EXPECT_LT(box->transform()->position().y, -10.f);
}

TEST_P(GroundTest, LayerSwitchMidFallTakesEffectAtTheNextStep) {
    MakeGround();
    Rigidbody* box = DynamicBox("box", {0, 1.5f, 0}, kCollectible);
    Steps(10);  // 0.2 s: still above the ground, falling
    ASSERT_GT(box->position().y, 0.6f);
    box->gameObject()->SetLayer(kFalling);
    Seconds(1);
    EXPECT_LT(box->position().y, -2.f);

    // Back on a colliding layer while resting is a contact again at the next step: a box
    // that lies on the ground and turns to Falling starts falling in that very step.
    Rigidbody* rest = DynamicBox("rest", {3, 0.5f, 0}, kCollectible);
    Seconds(1);
    ASSERT_NEAR(rest->position().y, 0.5f, 0.02f);
    rest->gameObject()->SetLayer(kFalling);
    Steps(1);
    EXPECT_NEAR(rest->velocity().y, -9.81f * kDt, 1e-3f) << "one step of free fall, no support";
    rest->gameObject()->SetLayer(kCollectible);
    Steps(1);
    EXPECT_GT(rest->velocity().y, -2 * 9.81f * kDt + 0.05f) << "the contact is back at the next step";
    Seconds(1);
    EXPECT_NEAR(rest->position().y, 0.5f, 0.02f);
}

INSTANTIATE_TEST_SUITE_P(Grounds, GroundTest,
                         ::testing::Values(GroundCase{"Plane", true}, GroundCase{"Box", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, RuntimeMatrixChangeAppliesToExistingContacts) {
    GroundPlane();
    Rigidbody* box = DynamicBox("box", {0, 0.5f, 0}, kCollectible);
    Seconds(0.5f);
    ASSERT_NEAR(box->position().y, 0.5f, 0.02f);
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(kCollectible, kGround));
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(kFalling, kGround)) << "from the project settings";
    Physics::IgnoreLayerCollision(kCollectible, kGround);
    Seconds(0.5f);
    EXPECT_LT(box->position().y, -0.5f);
    EXPECT_THROW(Physics::IgnoreLayerCollision(32, 0), std::invalid_argument);
}

// One matrix type and one bounds rule for the project settings and the physics world: a
// layer number outside 0…31 is an error everywhere, in code and in the settings file.
TEST_F(PhysicsTest, LayerNumbersOutsideTheMatrixAreErrors) {
    for (int bad : {-1, 32, 33, 1 << 20}) {
        EXPECT_THROW(Physics::GetIgnoreLayerCollision(bad, 0), std::invalid_argument) << bad;
        EXPECT_THROW(Physics::GetIgnoreLayerCollision(0, bad), std::invalid_argument) << bad;
        EXPECT_THROW(Physics::IgnoreLayerCollision(0, bad, false), std::invalid_argument) << bad;
        EXPECT_THROW(rt->settings().LayersCollide(bad, 1), std::invalid_argument) << bad;
    }
    // 33 would be layer 1 and 32 layer 0 if wrapped: the matrix must be unchanged.
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(1, 0));
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(kFalling, kGround));

    for (const char* pair : {"[40, 0]", "[-1, 0]", "[1e20, 0]", "[4294967297, 0]", "[\"NoSuchLayer\", 0]"}) {
        std::filesystem::path file = resources / "Bad" / "ProjectSettings.json";
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << R"({"ignoreCollisions": [)" << pair << "]}";
        try {
            ProjectSettings::Load(file);
            ADD_FAILURE() << "no error for " << pair;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
            const std::string what = e.what();
            EXPECT_TRUE(what.find("unknown layer") != std::string::npos ||
                        what.find("0..31") != std::string::npos)
                << what;
        }
    }
}

TEST_F(PhysicsTest, GravityStepsAreExactlyOneFixedStepEach) {
    Rigidbody* rb = DynamicBox("box", {0, 0, 0});
    EXPECT_EQ(Physics::gravity(), Vector3(0, -9.81f, 0));
    Steps(10);
    // Semi-implicit Euler: v_k = -g·k·dt, y_n = -g·dt²·n(n+1)/2.
    EXPECT_NEAR(rb->velocity().y, -9.81f * 10 * kDt, 1e-4f);
    EXPECT_NEAR(rb->position().y, -9.81f * kDt * kDt * 55, 1e-4f);
    // A frame of 0.05 s runs two steps and carries 0.01 s to the next frame.
    rt->Step(0.05);
    EXPECT_NEAR(rb->velocity().y, -9.81f * 12 * kDt, 1e-4f);
}

namespace {
struct ForceCase {
    const char* name;
    ForceMode mode;
    float expected;  // speed after one step for (10, 0, 0) on a 2 kg body, dt 0.02
};
void PrintTo(const ForceCase& c, std::ostream* os) {
    *os << c.name;
}
class ForceModeTest : public PhysicsTest, public ::testing::WithParamInterface<ForceCase> {};
}  // namespace

TEST_P(ForceModeTest, OneStepGivesTheHandComputedSpeed) {
    Rigidbody* rb = DynamicBox("box", {0, 0, 0});
    rb->useGravity = false;
    rb->mass = 2;
    Steps(1);
    rb->AddForce({10, 0, 0}, GetParam().mode);
    EXPECT_EQ(rb->velocity(), Vector3::zero()) << "nothing moves before the step";
    Steps(1);
    EXPECT_NEAR(rb->velocity().x, GetParam().expected, 1e-5f);
    Steps(1);
    EXPECT_NEAR(rb->velocity().x, GetParam().expected, 1e-5f) << "applied once, not kept";
}

INSTANTIATE_TEST_SUITE_P(Modes, ForceModeTest,
                         ::testing::Values(ForceCase{"Force", ForceMode::Force, 10.f / 2 * kDt},
                                           ForceCase{"Acceleration", ForceMode::Acceleration, 10.f * kDt},
                                           ForceCase{"Impulse", ForceMode::Impulse, 10.f / 2},
                                           ForceCase{"VelocityChange", ForceMode::VelocityChange, 10.f}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {
// Pushes its body every rendered frame, after the updates (as the falling collectibles do).
class FramePusher : public Behaviour {
    VESKO_TYPE(FramePusher, Behaviour)
public:
    void LateUpdate() override { GetComponent<Rigidbody>()->AddForce({0, 0, 4}, ForceMode::Force); }
};
VESKO_REGISTER(FramePusher);
}  // namespace

TEST_F(PhysicsTest, ForcesAddedEachFrameAccumulateUntilTheNextStep) {
    Rigidbody* rb = DynamicBox("box", {0, 0, 0});
    rb->useGravity = false;
    rb->gameObject()->AddComponent<FramePusher>();
    // Frames of 0.01 s: two frames (two pushes) per fixed step.
    for (int i = 0; i < 4; ++i) rt->Step(0.01);
    // Pushes of frames 1..3 reached the steps of frames 2 and 4 (frame 4's push waits).
    float perPush = 4.f / 1 * kDt;
    EXPECT_NEAR(rb->velocity().z, 3 * perPush, 1e-5f);
    // A long frame runs three steps: the pending pushes act in the first only.
    rt->Step(0.06);
    EXPECT_NEAR(rb->velocity().z, 4 * perPush, 1e-5f);
}

TEST_F(PhysicsTest, DragConstraintsAndKinematic) {
    Rigidbody* rb = DynamicBox("box", {0, 10, 0});
    rb->useGravity = false;
    rb->drag = 1;
    rb->SetVelocity({10, 0, 0});
    Steps(1);
    EXPECT_NEAR(rb->velocity().x, 10 * (1 - 1 * kDt), 1e-3f);

    rb->drag = 0;
    rb->useGravity = true;
    rb->constraints = RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation;
    rb->SetVelocity({1, 0, 0});
    Steps(5);
    EXPECT_NEAR(rb->position().y, 10.f, 1e-5f) << "frozen against gravity";
    EXPECT_NEAR(rb->velocity().x, 1.f, 1e-5f);

    rb->isKinematic = true;
    rb->AddForce({100, 0, 0}, ForceMode::VelocityChange);
    float x = rb->position().x;
    Steps(3);
    EXPECT_EQ(rb->position().x, x) << "a kinematic body moves only when told to";
    rb->MovePosition({5, 10, 0});
    Steps(1);
    EXPECT_EQ(rb->transform()->position(), Vector3(5, 10, 0));
}

TEST_F(PhysicsTest, TransformsAndBodiesStayInSyncBothWays) {
    // A static platform moved by its transform takes its collider along: the box falls.
    BoxCollider* platform = StaticBox("platform", {0, -0.5f, 0}, {2, 1, 2});
    Rigidbody* box = DynamicBox("box", {0, 0.5f, 0});
    Seconds(0.5f);
    ASSERT_NEAR(box->position().y, 0.5f, 0.02f);
    platform->transform()->SetPosition({10, -0.5f, 0});
    Seconds(0.5f);
    EXPECT_LT(box->position().y, -0.3f);

    // Game code placing a dynamic body teleports it, velocity kept.
    box->SetVelocity({0, 0, 0});
    box->transform()->SetPosition({10, 3, 0});
    Steps(1);
    EXPECT_NEAR(box->position().x, 10.f, 1e-5f);
    EXPECT_NEAR(box->position().y, 3 - 9.81f * kDt * kDt, 1e-4f);
    // A kinematic body swept by MovePosition pushes what is in its way.
    Rigidbody* pusher = DynamicBox("pusher", {-3, 0.5f, 20});
    pusher->isKinematic = true;
    Rigidbody* pushed = DynamicBox("pushed", {-1.5f, 0.5f, 20});
    pushed->useGravity = false;
    for (int i = 0; i < 25; ++i) {
        pusher->MovePosition(pusher->position() + Vector3(0.05f, 0, 0));
        Steps(1);
    }
    EXPECT_NEAR(pusher->transform()->position().x, -3 + 25 * 0.05f, 1e-4f);
    EXPECT_GT(pushed->position().x, -1.5f + 0.5f) << "pushed ahead";
    EXPECT_GE(pushed->position().x - pusher->position().x, 0.95f) << "and not run through";

    // Scaling the platform scales its collider.
    platform->transform()->SetLocalScale({1, 1, 1});
    EXPECT_NEAR(platform->bounds().size().x, 2.f, 1e-3f);
    platform->transform()->SetLocalScale({3, 1, 1});
    Physics::SyncTransforms();
    EXPECT_NEAR(platform->bounds().size().x, 6.f, 1e-3f);
}

TEST_F(PhysicsTest, ABodyFollowsItsObjectsSwappedTransform) {
    // A body whose object turns its transform into a UI rectangle writes its pose to the
    // new one and is teleported by it.
    GroundPlane();
    Rigidbody* box = DynamicBox("box", {0, 3, 0});
    Steps(1);
    box->gameObject()->AddComponent<RectTransform>();
    ASSERT_NE(dynamic_cast<RectTransform*>(box->transform()), nullptr);
    Seconds(2);
    EXPECT_NEAR(box->transform()->position().y, 0.5f, 0.02f);
    box->transform()->SetPosition({4, 2, 0});
    Steps(1);
    EXPECT_NEAR(box->position().x, 4.f, 1e-5f);
}

TEST_F(PhysicsTest, ChildCollidersMakeOneCompoundBody) {
    GroundPlane();
    GameObject* body = Object("body", {0, 4, 0});
    auto* rb = body->AddComponent<Rigidbody>();
    rb->constraints = RigidbodyConstraints::FreezeRotation;
    GameObject* foot = GameObject::Create("foot");
    foot->transform()->SetParent(body->transform(), false);
    foot->transform()->SetLocalPosition({0, -1, 0});
    auto* footBox = foot->AddComponent<BoxCollider>();
    Seconds(3);
    EXPECT_EQ(footBox->attachedRigidbody(), rb);
    EXPECT_NEAR(body->transform()->position().y, 1.5f, 0.02f) << "rests on its child's box, 1 m below it";
    EXPECT_NEAR(foot->transform()->position().y, 0.5f, 0.02f);

    // Without the body, the child's box is static where it is.
    Destroy(rb);
    Steps(1);
    EXPECT_EQ(footBox->attachedRigidbody(), nullptr);
    Rigidbody* dropped = DynamicBox("dropped", {0, 3, 0});
    Seconds(2);
    EXPECT_NEAR(dropped->position().y, 1.5f, 0.05f) << "lands on the now static box";
}

TEST_F(PhysicsTest, SettingsComeFromTemplateData) {
    GameObject* tmpl = SceneSerializer::BuildTemplate(nlohmann::ordered_json::parse(R"({"objects":[
        {"name":"Shot","layer":9,"components":[
          {"type":"Rigidbody","fields":{"mass":3,"drag":0.5,"useGravity":false,"isKinematic":true,
                                         "constraints":"FreezeRotationX | FreezeRotationZ","sleepThreshold":0}},
          {"type":"SphereCollider","fields":{"radius":0.25,"isTrigger":true,"center":[0,1,0]}}]}]})"),
                                                      "shot.prefab.json");
    GameObject* shot = Instantiate(tmpl);
    auto* rb = shot->GetComponent<Rigidbody>();
    auto* sphere = shot->GetComponent<SphereCollider>();
    ASSERT_TRUE(rb && sphere);
    EXPECT_EQ(rb->mass, 3);
    EXPECT_EQ(rb->drag, 0.5f);
    EXPECT_FALSE(rb->useGravity);
    EXPECT_TRUE(rb->isKinematic);
    EXPECT_EQ(rb->constraints, RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ);
    EXPECT_EQ(rb->sleepThreshold, 0);
    EXPECT_EQ(sphere->radius(), 0.25f);
    EXPECT_TRUE(sphere->isTrigger());
    EXPECT_EQ(sphere->center(), Vector3(0, 1, 0));
    EXPECT_EQ(sphere->attachedRigidbody(), rb);
    EXPECT_NEAR(sphere->bounds().center.y, 1.f, 1e-5f);

    auto bad = nlohmann::ordered_json::parse(R"({"objects":[{"name":"Bad","components":[
        {"type":"Rigidbody","fields":{"constraints":"FreezeSideways"}}]}]})");
    try {
        SceneSerializer::BuildTemplate(bad, "bad.prefab.json");
        FAIL() << "expected an error naming the value";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("FreezeSideways"), std::string::npos) << e.what();
    }
}
