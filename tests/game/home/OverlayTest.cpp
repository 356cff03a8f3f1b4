// The home overlay of the level scene and the upgrades, on the shipped "Game" scene: the
// start control, paid upgrades and what they store, the rows' wiring at the edge of the
// balance and as it changes, and a free upgrade granted by the rewarded video's answer.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "TestFiles.h"
#include "TestRuntime.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/PrefsStore.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/bootstrap/FrameworkConfig.h"
#include "game/bot/AutoPlay.h"
#include "game/home/MenuManager.h"
#include "game/home/UiManager.h"
#include "game/meta/upgrades/PowerUpManager.h"
#include "game/progress/GameDataManager.h"
#include "game/round/GameManager.h"
#include "game/round/PlayerControl.h"
#include "game/round/Timer.h"
#include "sdk/VK.h"
#include "tests/game/support/GameLaunch.h"

namespace {

constexpr double kFrame = vesko::test::GameLaunch::kFrame;

// One launch straight into "Game", with the overlay's upgrade rows and start control.
struct Launch : vesko::test::GameLaunch {
    Launch(const std::filesystem::path& dir, int coins, bool withSdk = false)
        : GameLaunch(dir, vesko::test::GameLaunchOptions::WithCoins(coins, withSdk)) {
        powerUps = engine::FindObjectOfType<PowerUpManager>();
        ui = UiManager::instane();
    }
    engine::GameObject* Object(const std::string& name) { return Find(name); }

    PowerUpManager* powerUps = nullptr;
    UiManager* ui = nullptr;
};

struct Overlay : ::testing::Test {
    std::filesystem::path dir = vesko::test::TempDir("overlay");
    ~Overlay() override { std::filesystem::remove_all(dir); }
};

TEST_F(Overlay, StartControlTappedByAFingerStartsTheLevelOnce) {
    Launch g(dir, 0);
    ASSERT_NE(g.ui, nullptr);
    auto* timer = g.Object("UiManager")->GetComponent<Timer>();
    auto* menu = engine::FindObjectOfType<MenuManager>();
    EXPECT_EQ(menu->LevelText->text, "第 0 关");
    EXPECT_EQ(menu->LevelNum->text, "1");
    EXPECT_FALSE(PlayerControl::isMove());
    engine::GameObject* home = menu->setImageObj.get();
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(home->activeSelf());
    g.Frames(30);
    EXPECT_FALSE(timer->isTimerRunning) << "the countdown waits for the start control";

    g.Tap(g.Object("StartButton"));
    g.Frames(2);
    EXPECT_TRUE(g.ui->gameStarted);
    EXPECT_TRUE(PlayerControl::isMove());
    EXPECT_TRUE(GameManager::instance()->iSGameStarted);
    EXPECT_TRUE(timer->isTimerRunning);
    EXPECT_FALSE(menu->isSet);
    EXPECT_EQ(menu->setAndPauseBtn->sprite, menu->pauseBtnSprite);
    EXPECT_FALSE(home->activeSelf());
    g.Frames(40);
    EXPECT_FALSE(g.ui->BottomBanner->activeSelf()) << "the rows have slid away and switched off";

    // A second start (the corner button has since paused movement) changes nothing.
    PlayerControl::isMove() = false;
    g.ui->StartGame();
    EXPECT_FALSE(PlayerControl::isMove());
}

TEST_F(Overlay, CornerButtonOpensSettingsAtHomeAndPausesWhilePlaying) {
    Launch g(dir, 0);
    auto* menu = engine::FindObjectOfType<MenuManager>();
    auto* timer = g.Object("UiManager")->GetComponent<Timer>();
    engine::GameObject* panel = menu->settingsPanel.get();
    engine::GameObject* corner = g.Object("CornerButton");
    ASSERT_TRUE(panel && corner);

    g.Tap(corner);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_TRUE(menu->setHandine->activeSelf());
    EXPECT_FALSE(menu->buttonBox->activeSelf());
    engine::GameObject* close = g.Object("SettingsPanel/Card/Close");  // found once the panel is up
    ASSERT_NE(close, nullptr);
    g.Tap(close);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(PlayerControl::isMove()) << "home: open and close leave movement off";

    g.Tap(g.Object("StartButton"));
    g.Frames(2);
    ASSERT_TRUE(timer->isTimerRunning);
    g.Tap(corner);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_TRUE(menu->pauseHandine->activeSelf());
    EXPECT_TRUE(menu->buttonBox->activeSelf());
    EXPECT_FALSE(PlayerControl::isMove());
    const float left = timer->totalTime;
    g.Frames(30);
    EXPECT_FLOAT_EQ(timer->totalTime, left) << "paused";
    g.Tap(close);
    EXPECT_TRUE(PlayerControl::isMove());
    EXPECT_TRUE(timer->isTimerRunning);
}

// The level waits behind the home screen however that screen was reached: a first visit
// with the settings open, or any visit after a level was played in the same process
// (the movement flag outlives the scene), with the settings closed, open, or opened and
// closed again. A drag there leaves the player where it is; once started, it moves.
TEST_F(Overlay, HomeScreenNeverMovesThePlayerAndTheStartedLevelDoes) {
    struct Case {
        const char* name;
        bool levelPlayedBefore;
        int settingsTaps;  // 0 closed, 1 opened, 2 opened and closed
    };
    // Above the settings card and below the corner button: no control under the finger.
    const engine::Vector2 from{540, 1650}, to{740, 1650};
    for (const Case& c : {Case{"first visit, settings open", false, 1}, Case{"after a level", true, 0},
                          Case{"after a level, settings open", true, 1},
                          Case{"after a level, settings opened and closed", true, 2}}) {
        SCOPED_TRACE(c.name);
        Launch g(dir / c.name, 0);
        if (c.levelPlayedBefore) {
            g.Tap(g.Object("StartButton"));
            g.Frames(2);
            ASSERT_TRUE(PlayerControl::isMove());
            GameManager::instance()->Restart();
            g.Frames(3);
        }
        auto* menu = engine::FindObjectOfType<MenuManager>();
        ASSERT_TRUE(menu && menu->isSet) << "home state";
        if (c.settingsTaps >= 1) g.Tap(g.Object("CornerButton"));
        if (c.settingsTaps >= 2) g.Tap(g.Object("SettingsPanel/Card/Close"));
        auto* player = engine::FindObjectOfType<PlayerControl>();
        ASSERT_NE(player, nullptr);
        const engine::Vector3 home = player->transform()->position();
        g.Drag(from, to, 30);
        EXPECT_FLOAT_EQ((player->transform()->position() - home).magnitude(), 0) << "still at home";
        EXPECT_FALSE(PlayerControl::isMove());

        if (c.settingsTaps == 1) g.Tap(g.Object("SettingsPanel/Card/Close"));
        EXPECT_FALSE(PlayerControl::isMove()) << "closed at home";
        g.Tap(g.Object("StartButton"));
        g.Frames(2);
        g.Drag(from, to, 30);
        EXPECT_GT((player->transform()->position() - home).magnitude(), 0.01f) << "the started level moves";
    }
}

TEST_F(Overlay, PausePanelGoesBackToTheMenuScene) {
    Launch g(dir, 0);
    g.Tap(g.Object("StartButton"));
    g.Frames(2);
    g.Tap(g.Object("CornerButton"));
    engine::GameObject* menu = g.Object("SettingsPanel/Card/PauseButtons/Menu");
    ASSERT_NE(menu, nullptr) << "shown in the pause state";
    EXPECT_EQ(menu->transform()->Find("Caption")->gameObject()->GetComponent<engine::Text>()->text,
              "返回菜单");
    g.Tap(menu);
    g.Frames(1);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Menu");
}

TEST_F(Overlay, PaidUpgradeSpendsCoinsAppliesAndIsRebuiltOnTheNextVisit) {
    float baseScale = 0, baseTime = 0;
    {
        Launch g(dir, 1000);
        ASSERT_NE(g.powerUps, nullptr);
        engine::GameObject* player = g.powerUps->Player.get();
        baseScale = player->transform()->localScale().x;
        baseTime = g.powerUps->timer->totalTime;
        const int sizeCost = g.powerUps->power_scale_amt.at(0);
        const int timeCost = g.powerUps->power_time_amt.at(0);
        g.powerUps->power_scale.button->Press();
        EXPECT_EQ(g.Coins(), 1000 - sizeCost);
        EXPECT_EQ(engine::PlayerPrefs::GetInt("Coins"), 1000 - sizeCost);
        EXPECT_EQ(engine::PlayerPrefs::GetInt("power_scale"), 1);
        EXPECT_NEAR(player->transform()->localScale().x, baseScale + 0.1f, 1e-4f);
        EXPECT_EQ(g.powerUps->power_scale.PowerUpLvl->text, "1 级");
        EXPECT_EQ(engine::FindObjectOfType<MenuManager>()->coinText->text, std::to_string(1000 - sizeCost));
        // The next row's price now shows against the new balance.
        g.powerUps->power_time.button->Press();
        EXPECT_EQ(g.Coins(), 1000 - sizeCost - timeCost);
        EXPECT_NEAR(g.powerUps->timer->totalTime, baseTime + 3, 1e-3f);
        EXPECT_TRUE(g.log->Contains("VK.Power Size button clicked"));
    }
    Launch again(dir, -1);
    EXPECT_EQ(again.powerUps->pref_scale, 1);
    EXPECT_EQ(again.powerUps->pref_time, 1);
    EXPECT_NEAR(again.powerUps->Player->transform()->localScale().x, baseScale + 0.1f, 1e-4f)
        << "the stored level is applied once to the scene's own size";
    EXPECT_NEAR(again.powerUps->timer->totalTime, baseTime + 3, 1e-3f);
    EXPECT_EQ(again.powerUps->power_time.PowerUpLvl->text, "1级");
}

// The price and the raised level are one commit of the store, so that the process ending
// during the purchase never keeps the payment without the upgrade.
TEST_F(Overlay, PaidUpgradeReachesTheStoreAsOneCommit) {
    Launch g(dir, 1000);
    ASSERT_NE(g.powerUps, nullptr);
    const int cost = g.powerUps->power_scale_amt.at(0);
    const vesko::test::StoreCommits commits(dir);
    g.powerUps->power_scale.button->Press();
    EXPECT_EQ(commits.Since(), 1);
    engine::PrefsStore other(engine::PrefsStore::PathIn(dir));
    EXPECT_EQ(other.GetInt("Coins"), 1000 - cost);
    EXPECT_EQ(other.GetInt("power_scale"), 1);
}

TEST_F(Overlay, RowsOfferTheVideoUnlessTheBalanceIsAboveThePrice) {
    Launch probe(dir, 0);
    const int price = probe.powerUps->power_scale_amt.at(0);
    probe.log.reset();
    probe.rt.reset();
    struct Case {
        int coins;
        bool video;
    };
    for (Case c : {Case{price - 1, true}, Case{price, true}, Case{price + 1, false}}) {
        std::filesystem::remove_all(dir);
        Launch g(dir, c.coins);
        PowerUpButtons& row = g.powerUps->power_scale;
        SCOPED_TRACE("balance " + std::to_string(c.coins));
        EXPECT_EQ(row.isShowUpgrade, c.video);
        EXPECT_EQ(row.amount->text, c.video ? std::string("免费升级") : std::to_string(price));
        EXPECT_EQ(row.ShowAdd->activeSelf(), c.video);
        EXPECT_EQ(row.RawImage->activeSelf(), !c.video);
        row.button->Press();
        EXPECT_EQ(g.Coins(), c.video ? c.coins : c.coins - price) << "a video offer never takes coins";
        EXPECT_EQ(engine::PlayerPrefs::GetInt("power_scale"), c.video ? 0 : 1);
    }
}

TEST_F(Overlay, StoredLevelsApplyAtTheStartAndAFinishedRowGoesNoFurther) {
    {
        engine::RuntimeOptions o = vesko::test::QuietOptions(dir);
        engine::Runtime rt(o);
        engine::PlayerPrefs::SetInt("power_power", 2);
        engine::PlayerPrefs::SetInt("power_scale", 3);
    }
    Launch g(dir, 100000);
    ASSERT_NE(g.powerUps, nullptr);
    EXPECT_EQ(g.powerUps->timer->timerTextMesh->text, "01:06") << "60 s of the scene and 2 levels of 3 s";
    EXPECT_NEAR(g.powerUps->virtualCamera->followOffset.y, 11 + 1.5f, 1e-4f);
    EXPECT_EQ(g.powerUps->power_scale.PowerUpLvl->text, "3 级");

    const int top = static_cast<int>(g.powerUps->power_time_amt.size()) - 1;
    engine::PlayerPrefs::SetInt("power_power", top);
    g.powerUps->CheckPowerUps();
    EXPECT_EQ(g.powerUps->power_time.amount->text, std::to_string(g.powerUps->power_time_amt.back()));
    g.powerUps->power_time.button->Press();
    EXPECT_EQ(g.Coins(), 100000);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("power_power"), top);
}

TEST_F(Overlay, FreeUpgradeAndOneOffRewardsComeOnlyWithTheVideosAnswer) {
    Launch g(dir, 0, true);
    ASSERT_NE(g.powerUps, nullptr);
    const float baseTime = g.powerUps->timer->totalTime;
    ASSERT_TRUE(g.powerUps->power_speed.isShowUpgrade);
    const float speed = g.powerUps->Player->GetComponent<PlayerControl>()->movespeed;
    g.powerUps->power_speed.button->Press();
    EXPECT_EQ(engine::PlayerPrefs::GetInt("power_speed"), 0) << "nothing before the answer";
    g.Frames(45);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("power_speed"), 1);
    EXPECT_EQ(g.Coins(), 0);
    EXPECT_NEAR(g.powerUps->Player->GetComponent<PlayerControl>()->movespeed, speed - 0.2f, 1e-4f);
    EXPECT_EQ(g.powerUps->power_speed.PowerUpLvl->text, "1级");
    EXPECT_TRUE(g.log->Contains("VKSDK.AndroidReceiver.ReceiverResult.json = {\"code\":2200,\"flag\":1}"))
        << "the host answered: watched";

    g.powerUps->OnRewardTimeClicked();
    EXPECT_NEAR(g.powerUps->timer->totalTime, baseTime, 1e-3f);
    g.Frames(45);
    EXPECT_NEAR(g.powerUps->timer->totalTime, baseTime + 5, 1e-3f);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("power_power"), 0) << "the one-off reward is not stored";

    // The coin offer pays its amount once the video is watched, and closes.
    engine::GameObject* panel = engine::FindObjectOfType<MenuManager>()->addCoinsPanel.get();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->activeSelf()) << "hidden until opened";
    g.Tap(g.Object("CoinsOffer"));
    ASSERT_TRUE(panel->activeSelf());
    g.Tap(g.Object("Get"));
    g.Frames(45);
    EXPECT_EQ(g.Coins(), 300);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Coins"), 300);
    EXPECT_FALSE(panel->activeSelf());
}

// However the balance changes, the rows are wired for it and the coin label shows it at once.
TEST_F(Overlay, RowsAndCoinLabelFollowTheBalanceHoweverItChanges) {
    Launch g(dir, 0, true);
    ASSERT_NE(g.powerUps, nullptr);
    auto* menu = engine::FindObjectOfType<MenuManager>();
    PowerUpButtons& row = g.powerUps->power_scale;
    const int price = g.powerUps->power_scale_amt.at(0);
    ASSERT_LT(price, 300);
    ASSERT_TRUE(row.isShowUpgrade);
    g.Tap(g.Object("CoinsOffer"));
    g.Tap(g.Object("Get"));
    g.Frames(45);
    ASSERT_EQ(g.Coins(), 300);
    EXPECT_FALSE(row.isShowUpgrade) << "the offer's 300 buy the first size level";
    EXPECT_EQ(row.amount->text, std::to_string(price));
    EXPECT_EQ(menu->coinText->text, "300");
    row.button->Press();
    EXPECT_EQ(g.Coins(), 300 - price) << "bought, not offered for a video";
    EXPECT_EQ(engine::PlayerPrefs::GetInt("power_scale"), 1);

    GameDataManager::instance()->RemoveCoins(g.Coins());
    EXPECT_TRUE(row.isShowUpgrade);
    EXPECT_TRUE(g.powerUps->power_time.isShowUpgrade);
    EXPECT_EQ(menu->coinText->text, "0");
}

// The bot as it meets the overlay after a battle: it survives the scene load, so it runs
// before the new scene's event system in each frame and sees its tap answered a frame
// late. It must neither tap twice into a held press nor start its drag from one.
TEST_F(Overlay, BotStartsTheLevelWhenTheTapIsAnsweredAFrameLateAndThenMoves) {
    engine::RuntimeOptions o = vesko::test::QuietOptions(dir);
    o.screenWidth = 1080;
    o.screenHeight = 1920;
    engine::Runtime rt(o);
    engine::GameObject* holder = engine::GameObject::Create("AutoPlay");
    engine::DontDestroyOnLoad(holder);
    holder->AddComponent<AutoPlay>()->play = true;
    engine::SceneManager::LoadScene("Game");
    for (int i = 0; i < 30 && !(GameManager::instance() && GameManager::instance()->iSGameStarted); ++i)
        rt.Step(kFrame);
    ASSERT_TRUE(GameManager::instance() && GameManager::instance()->iSGameStarted);
    auto* player = engine::FindObjectOfType<PlayerControl>();
    ASSERT_NE(player, nullptr);
    const engine::Vector3 start = player->transform()->position();
    for (int i = 0; i < 60; ++i) rt.Step(kFrame);
    // The bot presses at the middle of the screen and never drags past the follow limit,
    // so the drag's anchor stays where it pressed. A press that began while the tap was
    // still held drags the anchor along, and the player then creeps, or runs the wrong way.
    EXPECT_FLOAT_EQ(player->clickedScreenPosition.x, 540.f);
    EXPECT_FLOAT_EQ(player->clickedScreenPosition.y, 960.f);
    EXPECT_GT((player->transform()->position() - start).magnitude(), 2.f);
}

TEST(OverlayText, CoinLabelShortensFromTenThousand) {
    for (auto [coins, shown] :
         {std::pair{9999, "9999"}, {10000, "10k"}, {12345, "12.3k"}, {123456, "123.5k"}})
        EXPECT_EQ(MenuManager::CoinText(coins), shown) << coins;
}

}  // namespace
