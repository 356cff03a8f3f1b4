// The render list the engine builds each frame, headless: no display, no GL.

#include <gtest/gtest.h>

#include <filesystem>

#include "TestRuntime.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneSystem.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderSystem.h"

using namespace engine;

namespace {

TEST(RenderListTest, DemoLevelListsCamerasMeshesHoleShadowsTextParticlesAndUI) {
    auto opts = vesko::test::QuietOptions();
    opts.resourcesDir = std::filesystem::path(VESKO_SOURCE_DIR) / "tests/render/resources";
    opts.screenWidth = 540;
    opts.screenHeight = 960;
    Runtime rt(opts);
    rt.scenes().Request(0, LoadSceneMode::Single, false);
    for (int i = 0; i < 10; ++i) rt.Step(1.0 / 60);
    RenderSystem& rs = RenderSystem::Get();
    rs.RenderFrame();
    const RenderList& list = rs.lastList();
    EXPECT_EQ(list.screenWidth, 540);
    ASSERT_EQ(list.views.size(), 1u);
    EXPECT_EQ(list.views[0].pixelRect, (Rect{0, 0, 540, 960}));

    int holes = 0, grounds = 0;
    for (const MeshDraw& d : list.meshes) {
        holes += d.cutsHole;
        grounds += d.receivesHoles;
    }
    EXPECT_EQ(holes, 1);
    EXPECT_GE(grounds, 2);  // the track and the ring around the hole
    EXPECT_GT(list.meshes.size(), 30u);

    // Shadows lie on the ground's top, under standing items only: none under what has
    // sunk below the ground into the hole.
    ASSERT_FALSE(list.shadows.empty());
    for (const BlobShadow& s : list.shadows) {
        EXPECT_NEAR(s.center.y, 0, 0.01);  // the track, or the ring around the hole
        EXPECT_GT(s.alpha, 0);
    }
    for (GameObject* go : rt.world().objects()) {
        Vector3 p = go->transform()->position();
        if (go->name != "Falling" || p.y >= -0.2f) continue;
        for (const BlobShadow& s : list.shadows) EXPECT_GT(Vector3::Distance(s.center, {p.x, 0, p.z}), 0.05f);
    }

    ASSERT_EQ(list.texts.size(), 1u);  // the countdown over the level
    EXPECT_GE(list.texts[0].triangles.size(), 5u * 6);
    EXPECT_FALSE(list.particles.empty());
    ASSERT_FALSE(list.ui.empty());
    size_t uiTriangles = 0;
    for (const UIBatch& b : list.ui) uiTriangles += b.triangles.size();
    EXPECT_GT(uiTriangles, 6u * 20);  // panels and the glyphs of the Chinese labels
}

TEST(RenderListTest, HeadlessRunsDrawNothing) {
    auto opts = vesko::test::QuietOptions();
    opts.resourcesDir = std::filesystem::path(VESKO_SOURCE_DIR) / "tests/render/resources";
    Runtime rt(opts);
    rt.scenes().Request(0, LoadSceneMode::Single, false);
    RenderSystem& rs = RenderSystem::Get();
    for (int i = 0; i < 3; ++i) rt.Step(1.0 / 60);
    EXPECT_EQ(rs.driver(), nullptr);
    EXPECT_EQ(rs.framesDrawn(), 0);
    EXPECT_TRUE(rs.lastList().meshes.empty());
}

}  // namespace
