// Cameras: projection against hand-worked values, Camera::main, and virtual cameras
// chosen by priority, blended by the brain and following their targets.

#include <gtest/gtest.h>
#include "TestRuntime.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneSerializer.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace engine {
namespace {

RuntimeOptions Quiet() {
    RuntimeOptions o = vesko::test::QuietOptions();
    o.screenWidth = 1080;
    o.screenHeight = 1920;
    return o;
}

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Camera, ProjectsLikeTheHandWorkedValues) {
    Runtime rt(Quiet());
    Camera* cam = GameObject::Create("Cam")->AddComponent<Camera>();
    // Perspective, 60° vertical: at 10 m the half height is 10 tan 30° = 5.7735.
    ExpectNear(cam->WorldToScreenPoint({0, 0, 10}), {540, 960, 10});
    ExpectNear(cam->WorldToScreenPoint({0, 5.7735f, 10}), {540, 1920, 10}, 0.05f);
    ExpectNear(cam->WorldToScreenPoint({-5.7735f * 0.5625f, 0, 10}), {0, 960, 10}, 0.05f);
    Ray center = cam->ScreenPointToRay({540, 960, 0});
    ExpectNear(center.origin, {0, 0, 0.3f});
    ExpectNear(center.direction, {0, 0, 1});
    Ray corner = cam->ScreenPointToRay({1080, 1920, 0});
    ExpectNear(corner.direction, Vector3(5.7735f * 0.5625f, 5.7735f, 10).normalized());

    // Orthographic, size 5: the screen spans 2 × 5 × aspect by 10.
    cam->orthographic = true;
    ExpectNear(cam->WorldToScreenPoint({2.8125f, 5, 3}), {1080, 1920, 3});
    ExpectNear(cam->ScreenToWorldPoint({0, 0, 7}), {-2.8125f, -5, 7});
    ExpectNear(cam->ScreenPointToRay({0, 960, 0}).direction, {0, 0, 1});

    // Turned and moved, a point survives the round trip; a half-height viewport rect
    // maps the same point to the lower half of the screen.
    cam->orthographic = false;
    cam->transform()->SetPosition({3, 2, -5});
    cam->transform()->SetEulerAngles({20, 35, 0});
    Vector3 p{4, 1, 6};
    ExpectNear(cam->ScreenToWorldPoint(cam->WorldToScreenPoint(p)), p);
    Vector3 full = cam->WorldToScreenPoint(p);
    cam->rect = {0, 0, 1, 0.5f};
    Vector3 half = cam->WorldToScreenPoint(p);
    EXPECT_NEAR(half.y, full.y / 2, 0.5f);
    EXPECT_NEAR(half.x, 540 + (full.x - 540) / 2, 0.5f);  // half the height doubles the aspect
}

TEST(Camera, MainIsTheFirstEnabledCameraTaggedMainCamera) {
    Runtime rt(Quiet());
    EXPECT_EQ(Camera::main(), nullptr);
    GameObject* untagged = GameObject::Create("Plain");
    untagged->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), nullptr);
    GameObject* a = GameObject::Create("A");
    a->SetTag("MainCamera");
    Camera* ca = a->AddComponent<Camera>();
    GameObject* b = GameObject::Create("B");
    b->SetTag("MainCamera");
    Camera* cb = b->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), ca);
    ca->SetEnabled(false);
    EXPECT_EQ(Camera::main(), cb);
    b->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    cb->depth = -1;
    b->SetActive(true);
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{cb, untagged->GetComponent<Camera>()}));
}

class VirtualCameraTest : public ::testing::Test {
protected:
    static constexpr double kDt = 0.05;
    Runtime rt{Quiet()};
    GameObject* main = [] {
        GameObject* go = GameObject::Create("Main Camera");
        go->SetTag("MainCamera");
        go->AddComponent<Camera>();
        return go;
    }();
    CameraBrain* brain = main->AddComponent<CameraBrain>();
    std::vector<std::string> events;

    VirtualCamera* Make(const std::string& name, int priority, Vector3 at) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(at);
        auto* v = go->AddComponent<VirtualCamera>();
        v->Priority = priority;
        v->lens.fieldOfView = 40 + at.x;
        return v;
    }
    void Play(double seconds) {
        for (int i = 0, n = static_cast<int>(seconds / kDt + 0.5); i < n; ++i) rt.Step(kDt);
    }
    std::string Live() const {
        VirtualCamera* v = brain->ActiveVirtualCamera();
        return v ? v->name() : "none";
    }
    void SetUp() override {
        brain->onCameraActivated.AddListener([this](VirtualCamera* in, VirtualCamera* out) {
            events.push_back((in ? in->name() : "none") + "<" + (out ? out->name() : "none"));
        });
    }
};

TEST_F(VirtualCameraTest, AShakeJoltsOnlyWhatIsShownFadesOutAndAWeakerOneIsAbsorbed) {
    VirtualCamera* v = Make("A", 10, {1, 2, 3});
    Play(0.1);
    ExpectNear(brain->transform()->position(), {1, 2, 3});
    brain->Shake(0.2f, 0.5f);
    float furthest = 0;
    for (int i = 0; i < 10; ++i) {
        // Halfway, a weaker shake than what is left of the running one changes nothing.
        if (i == 5) brain->Shake(0.01f, 5);
        Play(kDt);
        Vector3 d = brain->transform()->position() - Vector3{1, 2, 3};
        furthest = std::max(furthest, d.magnitude());
        EXPECT_LE(d.magnitude(), 0.2f * std::sqrt(2.f) + 1e-4f);
    }
    EXPECT_GT(furthest, 0.01f) << "it moved";
    ExpectNear(v->transform()->position(), {1, 2, 3});  // the virtual camera stays put
    Play(kDt);
    EXPECT_FALSE(brain->IsShaking());
    ExpectNear(brain->transform()->position(), {1, 2, 3}, 1e-6f);
}

TEST_F(VirtualCameraTest, HighestPrioritySwitchesTheLiveCameraTiesGoToTheLatestActivated) {
    brain->defaultBlend.style = CameraBlendStyle::Cut;
    VirtualCamera* a = Make("A", 10, {1, 0, 0});
    VirtualCamera* b = Make("B", 0, {2, 0, 0});
    Play(kDt);
    EXPECT_EQ(Live(), "A");
    EXPECT_TRUE(a->IsLive());
    EXPECT_EQ(main->transform()->position(), Vector3(1, 0, 0));
    EXPECT_FLOAT_EQ(main->GetComponent<Camera>()->fieldOfView, 41);

    // The switch of the battle's loss: camera2 up to 10, camera1 down to 0.
    a->Priority = 0;
    b->Priority = 10;
    Play(kDt);
    EXPECT_EQ(Live(), "B");
    EXPECT_FALSE(a->IsLive());
    EXPECT_EQ(main->transform()->position(), Vector3(2, 0, 0));

    // A tie goes to the one activated last; raising the older one to the top wins it.
    VirtualCamera* c = Make("C", 10, {3, 0, 0});
    Play(kDt);
    EXPECT_EQ(Live(), "C");
    b->MoveToTopOfPrioritySubqueue();
    Play(kDt);
    EXPECT_EQ(Live(), "B");

    // Disabling the live camera falls back to the best of the rest; with none left the
    // camera stays where it was.
    b->SetEnabled(false);
    Play(kDt);
    EXPECT_EQ(Live(), "C");
    c->gameObject()->SetActive(false);
    Play(kDt);
    EXPECT_EQ(Live(), "A");
    Destroy(a->gameObject());
    Play(kDt * 2);
    EXPECT_EQ(Live(), "none");
    EXPECT_EQ(main->transform()->position(), Vector3(1, 0, 0));
    EXPECT_EQ(events, (std::vector<std::string>{"A<none", "B<A", "C<B", "B<C", "C<B", "A<C"}));
}

TEST_F(VirtualCameraTest, SwitchingBlendsOverTheDefaultBlendAndAnInterruptedBlendStartsFromWhatIsShown) {
    VirtualCamera* a = Make("A", 10, {0, 0, 0});
    VirtualCamera* b = Make("B", 0, {10, 0, 0});
    Play(kDt);
    EXPECT_FALSE(brain->IsBlending());  // the first live camera is a cut
    b->Priority = 20;
    Play(0.5 + kDt);  // the switch is seen one frame in, then 0.5 s of blend
    EXPECT_TRUE(brain->IsBlending());
    EXPECT_NEAR(main->transform()->position().x, 10 * 0.15625f, 1e-3f);  // smoothstep(0.25)
    EXPECT_NEAR(main->GetComponent<Camera>()->fieldOfView, 40 + 10 * 0.15625f, 1e-3f);
    Play(0.5);
    EXPECT_NEAR(main->transform()->position().x, 5, 1e-3f);
    // Back to A mid-blend: from x = 5 towards 0 over a fresh 2 s.
    b->Priority = 0;
    Play(kDt + 1);
    EXPECT_NEAR(main->transform()->position().x, 2.5f, 1e-3f);
    Play(1);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_EQ(main->transform()->position().x, 0.f);
    (void)a;
}

TEST_F(VirtualCameraTest, FollowKeepsTheOffsetWithDampingAndLooksAtItsTarget) {
    GameObject* player = GameObject::Create("Player");
    VirtualCamera* v = Make("Follow", 10, {0, 0, 0});
    v->Follow = player->transform();
    v->LookAt = player->transform();
    v->followOffset = {0, 5, -10};
    v->followDamping = {0, 0, 0};
    Play(kDt);
    EXPECT_EQ(v->transform()->position(), Vector3(0, 5, -10));
    EXPECT_EQ(main->transform()->position(), Vector3(0, 5, -10));
    ExpectNear(main->transform()->forward(), Vector3(0, -5, 10).normalized());

    // Moved in LateUpdate-time terms (between frames): rigid follow keeps up at once;
    // an upgrade raises the height of the offset.
    player->transform()->SetPosition({4, 0, 2});
    v->followOffset.y += 1.5f;
    Play(kDt);
    EXPECT_EQ(main->transform()->position(), Vector3(4, 6.5f, -8));

    // Damped on x only: after the damping time 1% of the gap is left.
    v->followDamping = {1, 0, 0};
    player->transform()->SetPosition({14, 0, 2});
    Play(kDt);
    float firstFrame = v->transform()->position().x;
    EXPECT_GT(firstFrame, 4);
    EXPECT_LT(firstFrame, 14);
    EXPECT_EQ(v->transform()->position().z, -8.f);  // the undamped axes keep up
    Play(1 - kDt);
    EXPECT_NEAR(v->transform()->position().x, 14 - 0.1f, 1e-3f);

    // Locked to the target, the offset turns with it.
    v->followDamping = {0, 0, 0};
    v->bindingMode = FollowBinding::LockToTarget;
    player->transform()->SetEulerAngles({0, 90, 0});
    Play(kDt);
    ExpectNear(v->transform()->position(), {14 - 10, 6.5f, 2});
}

TEST(VirtualCameraScene, CamerasComeFromSceneData) {
    Runtime rt(Quiet());
    auto doc = nlohmann::ordered_json::parse(R"({"objects": [
      {"name": "Main Camera", "tag": "MainCamera", "components": [
        {"type": "Camera", "fields": {"orthographic": true, "orthographicSize": 7, "clearFlags": "SolidColor",
                                      "backgroundColor": "#FF000080", "cullingMask": 32, "depth": 10}},
        {"type": "CameraBrain", "fields": {"defaultBlend": {"style": "Cut", "time": 0}}}]},
      {"name": "Player", "id": "player", "transform": {"localPosition": [1, 0, 2]}},
      {"name": "CM vcam1", "components": [
        {"type": "VirtualCamera", "fields": {"Priority": 10, "Follow": {"ref": "player"}, "followOffset": [0, 4, -6],
                                             "followDamping": [0, 0, 0], "lens": {"orthographicSize": 9}}}]},
      {"name": "CM vcam2", "components": [{"type": "VirtualCamera", "fields": {"Priority": 0}}]}
    ]})");
    SceneData* scene = rt.world().CreateScene("CameraScene", "", -1);
    rt.world().SetActiveScene(scene);
    for (GameObject* root : SceneSerializer::Build(doc, "camera.json", scene)) rt.world().Awaken(root);
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    EXPECT_TRUE(cam->orthographic);
    EXPECT_EQ(cam->clearFlags, CameraClearFlags::SolidColor);
    EXPECT_EQ(cam->cullingMask, 32);
    EXPECT_NEAR(cam->backgroundColor.a, 0.5f, 0.01f);
    rt.Step(0.05);
    EXPECT_EQ(cam->transform()->position(), Vector3(1, 4, -4));
    EXPECT_FLOAT_EQ(cam->orthographicSize, 9);
    EXPECT_EQ(cam->GetComponent<CameraBrain>()->ActiveVirtualCamera()->name(), "CM vcam1");
}

}  // namespace
}  // namespace engine
