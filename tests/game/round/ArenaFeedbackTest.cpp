// The round's arena and what it shows in answer to play, on the shipped Game scene and
// its first level: the fence holds the hole whatever the drag, the speed upgrades give a
// gain a player feels, and the feedback of catches, growth and the level's end changes
// nothing the rules count.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "TestFiles.h"
#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/round/ArenaBounds.h"
#include "game/round/CollectibleDestroy.h"
#include "game/round/GameManager.h"
#include "game/round/PlayerControl.h"
#include "game/round/RoundFeedback.h"
#include "tests/game/support/GameLaunch.h"

namespace {

struct ArenaRound : ::testing::Test {
    ArenaRound() : dir(vesko::test::TempDir("arena")) {}
    ~ArenaRound() override { std::filesystem::remove_all(dir); }

    vesko::test::GameLaunch& Launch(int speedLevel = 0) {
        vesko::test::GameLaunchOptions o;
        o.prefs = [speedLevel] { engine::PlayerPrefs::SetInt("power_speed", speedLevel); };
        game = std::make_unique<vesko::test::GameLaunch>(dir, o);
        // As the start control does.
        PlayerControl::isMove() = true;
        return *game;
    }
    engine::Transform* Player() {
        auto* p = engine::FindObjectOfType<PlayerControl>();
        return p ? p->transform() : nullptr;
    }

    std::filesystem::path dir;
    std::unique_ptr<vesko::test::GameLaunch> game;
};

TEST_F(ArenaRound, TheFenceHoldsTheHoleAgainstADragHeldTenSecondsEachWay) {
    auto& g = Launch();
    ArenaBounds* arena = ArenaBounds::current();
    ASSERT_NE(arena, nullptr) << "the level brings its arena";
    engine::Transform* player = Player();
    ASSERT_NE(player, nullptr);
    auto* control = player->gameObject()->GetComponent<PlayerControl>();
    const engine::Vector2 centre{540, 960};
    const struct {
        const char* way;
        engine::Vector2 to;
    } drags[] = {{"up", {540, 1300}}, {"right", {900, 960}}, {"down", {540, 620}}, {"left", {180, 960}}};
    for (const auto& d : drags) {
        SCOPED_TRACE(d.way);
        g.Drag(centre, d.to, 600);
        // Ten seconds at full speed would carry the hole some 70 units; the fence stops it
        // at its margin, with the hole's edge still reaching what lies against the fence.
        const float reach = arena->halfExtent - control->fenceMargin * player->localScale().x;
        const engine::Vector3 p = player->position();
        EXPECT_LE(std::abs(p.x), reach + 1e-3f);
        EXPECT_LE(std::abs(p.z), reach + 1e-3f);
        EXPECT_NEAR(std::max(std::abs(p.x), std::abs(p.z)), reach, 1e-3f) << "pressed against the fence";
    }
}

TEST_F(ArenaRound, TheSpeedUpgradesTopGivesHalfAgainTheFirstLevelsSpeed) {
    // A 108 px drag on the 1080 px wide screen: 4 units a second at level 0, as the scene
    // always moved, and half as much again with all ten levels bought.
    const struct {
        int level;
        float perSecond;
    } cases[] = {{0, 4.f}, {10, 6.f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        auto& g = Launch(c.level);
        engine::Transform* player = Player();
        ASSERT_NE(player, nullptr);
        const engine::Vector3 before = player->position();
        g.Drag({540, 960}, {648, 960}, 59);  // moving for the move's frame and 59 more
        const engine::Vector3 after = player->position();
        EXPECT_NEAR(std::hypot(after.x - before.x, after.z - before.z), c.perSecond, 1e-3f);
        game.reset();
    }
}

TEST_F(ArenaRound, CatchesAndGrowthAreShownAndPayOnlyWhatTheRulesPay) {
    auto& g = Launch();
    RoundFeedback* feedback = RoundFeedback::instance();
    ASSERT_NE(feedback, nullptr);
    auto* zone = engine::FindObjectOfType<CollectibleDestroy>();
    ASSERT_NE(zone, nullptr);
    auto items = engine::GameObject::FindGameObjectsWithTag("weapons");
    ASSERT_GE(items.size(), 30u);
    const int coins = g.Coins();
    const engine::Vector3 scale = Player()->localScale();

    // One catch: a "+5" on its way to the coin pill, five coins.
    zone->OnTriggerEnter(items[0]->GetComponent<engine::Collider>());
    EXPECT_EQ(feedback->flightsUnderWay(), 1);
    EXPECT_EQ(feedback->coinLabels[0]->text, "+5");
    g.Frames(60);
    EXPECT_EQ(feedback->flightsUnderWay(), 0) << "arrived";
    EXPECT_EQ(g.Coins(), coins + 5);

    // The thirtieth catch grows the hole once, by the rule's step; the ring flashes.
    for (int i = 1; i < 30; ++i)
        zone->OnTriggerEnter(items[static_cast<size_t>(i)]->GetComponent<engine::Collider>());
    EXPECT_TRUE(feedback->ringFlash->gameObject()->activeSelf());
    EXPECT_LE(feedback->flightsUnderWay(), static_cast<int>(feedback->coinLabels.size())) << "a bounded pool";
    g.Frames(60);
    EXPECT_EQ(g.Coins(), coins + 150);
    EXPECT_NEAR(Player()->localScale().x, scale.x + 0.1f, 1e-4f);
    EXPECT_FALSE(feedback->ringFlash->gameObject()->activeSelf());
    EXPECT_EQ(feedback->progressText->text, "剩余 " + std::to_string(items.size() - 30));
}

TEST_F(ArenaRound, TheLevelsEndShowsItsBannerAndTheBattleStillLoadsASecondLater) {
    auto& g = Launch();
    RoundFeedback* feedback = RoundFeedback::instance();
    ASSERT_NE(feedback, nullptr);
    EXPECT_FALSE(feedback->bannerShown());
    for (engine::GameObject* go : engine::GameObject::FindGameObjectsWithTag("weapons")) engine::Destroy(go);
    g.Frames(2);
    ASSERT_TRUE(GameManager::instance()->isGameEnd);
    EXPECT_TRUE(feedback->bannerShown());
    EXPECT_EQ(feedback->bannerText->text, "过关!");
    g.Frames(62);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Attack");
}

TEST_F(ArenaRound, AnArrowAtTheEdgePointsToTheNearestItemOnlyWhileNoneIsInView) {
    auto& g = Launch();
    RoundFeedback* feedback = RoundFeedback::instance();
    ASSERT_NE(feedback, nullptr);
    auto items = engine::GameObject::FindGameObjectsWithTag("weapons");
    ASSERT_GE(items.size(), 3u);
    for (size_t i = 2; i < items.size(); ++i) engine::Destroy(items[i]);
    engine::Transform* player = Player();
    engine::Camera* cam = engine::Camera::main();
    ASSERT_NE(cam, nullptr);
    const engine::Vector3 me = player->position();
    // The nearer of the two far off to one side, the other further off to the other.
    items[0]->transform()->SetPosition(me + engine::Vector3{9, 0.3f, 0});
    items[1]->transform()->SetPosition(me + engine::Vector3{-14, 0.3f, 0});
    g.Frames(2);
    ASSERT_TRUE(feedback->arrowShown());
    engine::Vector3 corners[4];
    feedback->edgeArrow->GetComponent<engine::RectTransform>()->GetWorldCorners(corners);
    const float arrowX = (corners[0].x + corners[2].x) / 2;
    const float towardX =
        cam->WorldToScreenPoint(me + engine::Vector3{1, 0, 0}).x - cam->WorldToScreenPoint(me).x;
    EXPECT_GT((arrowX - 540) * towardX, 0) << "on the nearer item's side of the screen";

    items[1]->transform()->SetPosition(me + engine::Vector3{0, 0.3f, -2.5f});
    g.Frames(2);
    EXPECT_FALSE(feedback->arrowShown()) << "an item in view needs no arrow";
}

}  // namespace
