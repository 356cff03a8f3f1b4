// The boss battle on the real "Attack" scene: every aim point's arc meets the boss, the
// outcome timings of the last round, the reward count-up, the doubled reward's two
// answers, what a win leaves in the progress store however the battle is left (the
// process killed included), and a stored health no level can leave.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "TestCommand.h"
#include "TestRuntime.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "framework/bootstrap/FrameworkConfig.h"
#include "game/battle/AmmoManager.h"
#include "game/battle/BattleFeedback.h"
#include "game/battle/BossDestroy.h"
#include "game/battle/BossManager.h"
#include "game/battle/Turret.h"
#include "game/bot/AutoPlay.h"
#include "game/meta/shop/ShopManager.h"
#include "game/progress/GameDataManager.h"
#include "hosts/desktop/DesktopHost.h"
#include "sdk/VK.h"
#include "sdk/android/JavaBridge.h"
#include "tests/game/support/GameLaunch.h"

namespace {

constexpr double kFrame = 1.0 / 60;

struct Battle : ::testing::Test {
    // The stores the level leaves behind, then the battle scene with `small` small and
    // `big` big rounds against a boss of `health`, after the level of index `level`.
    void Enter(int small, int big, float health, int level = 0) {
        log.reset();
        rt.reset();
        engine::RuntimeOptions o = vesko::test::QuietOptions();
        rt = std::make_unique<engine::Runtime>(o);
        log = std::make_unique<engine::LogCapture>(rt->log());
        // The platform's host: the desktop stand-in, its adverts over by themselves, watched.
        VeskoSDK::JavaBridge::Use(std::make_shared<hosts::DesktopHost>(hosts::DesktopHost::Settings{}));
        engine::GameObject::Create("GameDataManager")->AddComponent<GameDataManager>();
        engine::GameObject::Create("AmmoManager")->AddComponent<AmmoManager>();
        rt->Step(kFrame);
        for (int i = 0; i < small; ++i) AmmoManager::instance()->AddAmmo("SmallBullet");
        for (int i = 0; i < big; ++i) AmmoManager::instance()->AddAmmo("BigBullet");
        GameDataManager::instance()->SetBossHealth(health);
        GameDataManager::instance()->currentLevel = level;
        engine::SceneManager::LoadScene("Attack");
        for (int i = 0; i < 3 && !engine::FindObjectOfType<BossDestroy>(); ++i) rt->Step(kFrame);
        boss = engine::FindObjectOfType<BossDestroy>();
        manager = engine::FindObjectOfType<BossManager>();
        turret = engine::FindObjectOfType<Turret>();
        ASSERT_TRUE(boss && manager && turret);
        rt->Step(kFrame);
        start = engine::Time::time();
    }
    double Elapsed() const { return engine::Time::time() - start; }
    void RunTo(double seconds) {
        while (Elapsed() < seconds - 1e-6) rt->Step(kFrame);
    }
    // A small round that reaches the boss now: dropped into its trigger.
    void HitNow(size_t type = 0) {
        engine::GameObject* shot = engine::Instantiate(turret->projectilePrefab[type].get());
        shot->transform()->SetPosition(boss->transform()->position() + engine::Vector3{0, 1.6f, 0});
    }
    bool Shown(const char* name) const {
        engine::GameObject* go = engine::GameObject::Find(name);
        return go && go->activeInHierarchy();
    }
    std::string Reward() const { return manager->RewardCoin.get()->text; }

    std::unique_ptr<engine::Runtime> rt;
    std::unique_ptr<engine::LogCapture> log;
    BossDestroy* boss = nullptr;
    BossManager* manager = nullptr;
    Turret* turret = nullptr;
    double start = 0;
};

TEST_F(Battle, EveryAimPointsArcMeetsTheBoss) {
    Enter(100, 0, 1000);
    const auto aims = turret->targets;
    ASSERT_GE(aims.size(), 3u);
    for (size_t i = 0; i < aims.size(); ++i) {
        turret->targets = {aims[i]};
        const int before = boss->bossHealth;
        turret->Fire();
        engine::Ref<engine::GameObject> shot(turret->lastProjectile());
        ASSERT_TRUE(shot);
        for (int f = 0; f < 240 && shot; ++f) rt->Step(kFrame);
        EXPECT_FALSE(shot) << "aim point " << i << " missed";
        EXPECT_EQ(boss->bossHealth, before - 1) << "aim point " << i;
    }
}

TEST_F(Battle, HeldFireSpendsOneRoundPerIntervalAndShowsTheCount) {
    Enter(30, 2, 1000);
    turret->fireSpeed = 1;
    turret->Down();
    RunTo(3.5);
    EXPECT_EQ(AmmoManager::instance()->GetAmmo("SmallBullet"), 27);
    EXPECT_EQ(manager->ammoButton[0].countText.get()->text, "27");
    EXPECT_TRUE(manager->ammoButton[1].AmmoButton.get()->activeSelf());
    turret->Up();
    turret->SetCurrentProjectileIndex(1);
    turret->Down();
    RunTo(7.1);
    EXPECT_EQ(AmmoManager::instance()->GetAmmo("BigBullet"), 0);
    EXPECT_EQ(AmmoManager::instance()->GetAmmo("SmallBullet"), 27) << "an empty type fires nothing";
}

// Each ammunition button chooses its type for the turret, and the ring that marks the
// chosen one follows the choice (the first type is chosen when the battle starts).
TEST_F(Battle, AnAmmoButtonChoosesItsTypeAndTheRingMarksOnlyTheChosenOne) {
    Enter(3, 3, 1000);
    auto ringShown = [&](size_t i) {
        engine::Transform* ring = manager->ammoButton[i].AmmoButton.get()->transform()->Find("Selected");
        return ring && ring->gameObject()->activeInHierarchy();
    };
    EXPECT_EQ(turret->currentProjectileIndex, 0);
    EXPECT_TRUE(ringShown(0));
    EXPECT_FALSE(ringShown(1));
    for (size_t pick : {1u, 1u, 0u}) {
        SCOPED_TRACE(pick);
        auto* button = manager->ammoButton[pick].AmmoButton.get()->GetComponent<engine::Button>();
        ASSERT_TRUE(button);
        button->Press();
        EXPECT_EQ(turret->currentProjectileIndex, static_cast<int>(pick));
        EXPECT_TRUE(ringShown(pick));
        EXPECT_FALSE(ringShown(1 - pick));
    }
}

// The battle starts on the first type with rounds: a type without any keeps its button
// hidden, so choosing it would leave a held fire control spending nothing.
TEST_F(Battle, TheBattleStartsOnATypeThatHasRounds) {
    struct Case {
        int small, big, chosen;
    };
    for (const Case& c : {Case{3, 3, 0}, Case{0, 3, 1}, Case{3, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.small << " small, " << c.big << " big");
        Enter(c.small, c.big, 1000);
        EXPECT_EQ(turret->currentProjectileIndex, c.chosen);
        for (size_t i = 0; i < manager->ammoButton.size(); ++i) {
            engine::Transform* ring = manager->ammoButton[i].AmmoButton.get()->transform()->Find("Selected");
            ASSERT_NE(ring, nullptr);
            EXPECT_EQ(ring->gameObject()->activeSelf(), static_cast<int>(i) == c.chosen) << "ring " << i;
        }
        turret->fireSpeed = 1;
        turret->Down();
        RunTo(1.5);
        EXPECT_EQ(AmmoManager::instance()->GetTotalAmmoCount(), c.small + c.big - 1) << "one shot spent";
        turret->Up();
    }
}

// The last round goes at 0; its projectile reaches the boss's last health late or in time.
TEST_F(Battle, ALastHitInsideTheWaitWinsAndOneAfterItLoses) {
    struct Case {
        double hitAt;
        bool wins;
    };
    for (Case c : {Case{2.5, true}, Case{3.2, false}}) {
        SCOPED_TRACE(c.hitAt);
        Enter(1, 0, 1.9f);
        EXPECT_EQ(boss->bossHealth, 1) << "the stored health drops its fraction";
        GameDataManager::instance()->SetCurrentLevel(4);
        const int coins = GameDataManager::instance()->GetCoins();
        AmmoManager::instance()->RemovePowerUp("SmallBullet", 1);
        RunTo(c.hitAt);
        EXPECT_EQ(manager->isGameOver, !c.wins) << "the wait ends at 3 s";
        HitNow();
        RunTo(c.hitAt + 0.2);
        EXPECT_LE(boss->bossHealth, 0) << "the late hit still lands";
        EXPECT_EQ(Shown("GameWin"), c.wins);
        RunTo(5.5);
        EXPECT_EQ(Shown("GameOver"), !c.wins) << "the lose panel comes 1.5 s after the wait";
        EXPECT_EQ(Shown("GameWin"), c.wins);
        EXPECT_EQ(boss->animator.get()->GetCurrentStateName(), c.wins ? "Hit" : "Win");
        EXPECT_EQ(GameDataManager::instance()->GetCurrentLevel(), c.wins ? 5 : 4);
        EXPECT_EQ(engine::PlayerPrefs::GetInt("CurrentLevel"), c.wins ? 5 : 4);
        EXPECT_EQ(engine::PlayerPrefs::GetInt("Coins"), coins + (c.wins ? 1 : 0))
            << "one coin per round held";
        EXPECT_EQ(AmmoManager::instance()->GetTotalAmmoCount(), 0);
    }
}

TEST_F(Battle, WinPaysTheRewardAtOnceAndCountsItUpFromTwoSeconds) {
    Enter(10, 2, 0);  // beaten on the first frame of a fresh store
    const int coins = 0;
    rt->Step(kFrame);
    ASSERT_TRUE(Shown("GameWin")) << "no health: beaten on the first frame";
    EXPECT_EQ(manager->healthPoints, 12);
    std::vector<int> shown;
    while (Elapsed() < 2.7) {
        rt->Step(kFrame);
        int v = std::stoi(Reward());
        if (shown.empty() || shown.back() != v) shown.push_back(v);
        if (Elapsed() < 1.95) {
            EXPECT_EQ(v, 0);
        }
        EXPECT_EQ(GameDataManager::instance()->GetCoins(), coins + 12) << "stored with the win";
    }
    EXPECT_EQ(shown.back(), 12);
    EXPECT_GE(shown.size(), 6u) << "it climbs through the values rather than jumping";
    for (size_t i = 1; i < shown.size(); ++i) EXPECT_GT(shown[i], shown[i - 1]);
    EXPECT_EQ(GameDataManager::instance()->GetCoins(), coins + 12);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Coins"), coins + 12);
}

TEST_F(Battle, DoubledRewardPaysTwiceAndMovesOnOrKeepsThePlainPaymentOnFailure) {
    for (bool watched : {true, false}) {
        SCOPED_TRACE(watched);
        Enter(5, 0, 0);
        if (watched) {
            VeskoFramework::FrameworkConfig::BaseUrl = "http://127.0.0.1:9/";
            VeskoSDK::VK::Init();
        }
        rt->Step(kFrame);
        ASSERT_TRUE(Shown("GameWin"));
        RunTo(3);
        ASSERT_EQ(GameDataManager::instance()->GetCoins(), 5) << "the plain payment";
        manager->RewardButton.get()->Press();
        RunTo(4);
        if (watched) {
            EXPECT_EQ(engine::PlayerPrefs::GetInt("Coins"), 15);
            EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Game");
        } else {
            EXPECT_EQ(engine::PlayerPrefs::GetInt("Coins"), 5);
            EXPECT_TRUE(Shown("GameWin")) << "the player can still leave by the other buttons";
        }
        VeskoFramework::FrameworkConfig::BaseUrl = "http://127.0.0.1:8600/";
    }
}

TEST_F(Battle, LeavingDuringTheCountUpKeepsTheRewardAndTheLevel) {
    for (bool toShop : {false, true}) {
        SCOPED_TRACE(toShop ? "to the shop" : "next level");
        Enter(5, 0, 0);  // beaten on the first frame
        RunTo(1);
        ASSERT_TRUE(Shown("GameWin"));
        toShop ? manager->GotoMenu() : manager->NextLevel();
        for (int i = 0; i < 3; ++i) rt->Step(kFrame);
        EXPECT_EQ(engine::SceneManager::GetActiveScene().name, toShop ? "Shop" : "Game");
        EXPECT_EQ(GameDataManager::instance()->GetCoins(), 5);
        EXPECT_EQ(engine::PlayerPrefs::GetInt("Coins"), 5);
        EXPECT_EQ(engine::PlayerPrefs::GetInt("CurrentLevel"), 1);
    }
}

// The doubled reward's video is still playing when the player goes into the shop and buys:
// the answer adds to the balance the purchase left.
TEST_F(Battle, DoubledRewardAnsweredAfterAPurchaseInTheShopKeepsBoth) {
    Enter(5, 0, 0);
    engine::PlayerPrefs::SetInt("Rabbit_unlocked", 1);
    engine::PlayerPrefs::SetString("selectedCharacter", "Rabbit");
    GameDataManager::instance()->AddCoins(1000);
    VeskoFramework::FrameworkConfig::BaseUrl = "http://127.0.0.1:9/";
    VeskoSDK::VK::Init();
    RunTo(3);
    ASSERT_EQ(GameDataManager::instance()->GetCoins(), 1005);
    manager->RewardButton.get()->Press();
    manager->GotoMenu();
    for (int i = 0; i < 3; ++i) rt->Step(kFrame);
    auto* shop = engine::FindObjectOfType<ShopManager>();
    ASSERT_NE(shop, nullptr);
    Character& dog = shop->characters.at(1);
    ASSERT_EQ(dog.name, "Dog");
    shop->SelectCharacter(dog, true);
    ASSERT_EQ(engine::PlayerPrefs::GetInt("Dog_unlocked"), 1);
    RunTo(5);
    const int left = 1005 - dog.unlockCost + 10;
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Coins"), left);
    EXPECT_EQ(GameDataManager::instance()->GetCoins(), left);
    EXPECT_EQ(shop->coinText.get()->text, std::to_string(left)) << "the shop's label follows the answer";
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Dog_unlocked"), 1);
    VeskoFramework::FrameworkConfig::BaseUrl = "http://127.0.0.1:8600/";
}

// Not a number, infinite or beyond the 32-bit range: no level leaves that, and converting it
// is undefined. The battle starts from 0.8 of the rounds held instead, and says so once.
TEST_F(Battle, StoredHealthNoLevelCanLeaveIsDamagedAndTheBattleStartsFromTheRounds) {
    const float inf = std::numeric_limits<float>::infinity();
    for (float stored : {3e9f, 2147483648.f, -3e9f, std::nanf(""), inf, -inf}) {
        SCOPED_TRACE(stored);
        Enter(5, 0, stored);
        EXPECT_EQ(boss->bossHealth, 4);
        RunTo(1);
        EXPECT_FALSE(Shown("GameWin")) << "not beaten on the first frame";
        EXPECT_EQ(log->Count("is damaged"), 1);
    }
    Enter(5, 0, 2147483520.f);  // the largest float below 2^31 fits
    EXPECT_EQ(boss->bossHealth, 2147483520);
    EXPECT_EQ(log->Count("is damaged"), 0);
}

// The game killed (SIGKILL) between the win and the end of the count-up: the next launch
// finds the reward and the level.
TEST(GameBinaryBattle, KilledDuringTheRewardCountUpKeepsTheRewardAndTheLevel) {
    vesko::test::GameBinary bin;
    const std::string out =
        vesko::test::RunUntilKilledAt(bin.Game("--autoplay --seconds 120"), "autoplay: battle 1 won in ");
    const size_t level = out.find("autoplay: level 1 caught ");
    const size_t won = out.find("autoplay: battle 1 won in ");
    ASSERT_TRUE(level != std::string::npos && won != std::string::npos) << out;
    int caught = -1, reward = -1;
    ASSERT_EQ(std::sscanf(out.c_str() + level, "autoplay: level 1 caught %d", &caught), 1);
    ASSERT_EQ(std::sscanf(out.c_str() + won, "autoplay: battle 1 won in %*f s, reward %d", &reward), 1)
        << out;
    ASSERT_GT(reward, 0);
    EXPECT_EQ(bin.StoredInt("CurrentLevel"), 1);
    EXPECT_EQ(bin.StoredInt("Coins"), 5 * caught + reward) << "five a caught item, and the reward";
}

// The bot holds the fire control through the pointer, switches ammunition when the
// selected one runs dry, reports the outcome and leaves by the button the outcome offers.
TEST_F(Battle, BotFiresThroughThePointerAndLeavesByTheOutcomesButton) {
    struct Case {
        float health;
        const char* outcome;
        int level;
    };
    for (Case c : {Case{7, "won", 1}, Case{100, "lost", 0}}) {
        SCOPED_TRACE(c.outcome);
        Enter(3, 3, c.health);
        engine::GameObject* holder = engine::GameObject::Create("AutoPlay");
        engine::DontDestroyOnLoad(holder);
        auto* bot = holder->AddComponent<AutoPlay>();
        bot->play = true;
        while (Elapsed() < 12 && engine::SceneManager::GetActiveScene().name == "Attack") rt->Step(kFrame);
        EXPECT_EQ(bot->lastBattleReport().rfind(std::string("autoplay: battle 1 ") + c.outcome + " in ", 0),
                  0u)
            << bot->lastBattleReport();
        EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Game");
        EXPECT_EQ(engine::PlayerPrefs::GetInt("CurrentLevel"), c.level);
        EXPECT_EQ(engine::PlayerPrefs::GetInt("Coins"), c.level == 1 ? 6 : 0);
    }
}

// What the battle shows at hits and at the win answers them and changes nothing counted:
// the boss flashes and a number rises per hit, only a big round shakes the camera, and
// the win throws confetti and sends coins toward the balance during the count-up.
TEST_F(Battle, HitsAndTheWinAreShownWithoutChangingWhatIsCounted) {
    Enter(0, 0, 3);
    BattleFeedback* fx = BattleFeedback::instance();
    ASSERT_NE(fx, nullptr);
    engine::CameraBrain* brain = fx->brain.get();
    ASSERT_NE(brain, nullptr);
    auto* belly = fx->bossBody->GetComponentInChildren<engine::MeshRenderer>();
    ASSERT_NE(belly, nullptr);
    const engine::Color rest = belly->color;

    HitNow(0);
    rt->Step(kFrame);
    rt->Step(kFrame);
    ASSERT_EQ(boss->bossHealth, 2);
    EXPECT_EQ(fx->numbersShown(), 1);
    EXPECT_EQ(fx->damageTexts[0]->text, "-1");
    EXPECT_NE(belly->color, rest) << "flashing";
    EXPECT_FALSE(brain->IsShaking()) << "a small round does not shake";

    HitNow(1);
    rt->Step(kFrame);
    rt->Step(kFrame);
    ASSERT_EQ(boss->bossHealth, 0);
    EXPECT_EQ(fx->damageTexts[1]->text, "-2");
    EXPECT_TRUE(brain->IsShaking());
    rt->Step(kFrame);
    EXPECT_TRUE(fx->celebrating());
    RunTo(1.0);
    EXPECT_EQ(fx->numbersShown(), 0);
    EXPECT_EQ(belly->color, rest);
    EXPECT_FALSE(brain->IsShaking());
    int confetti = 0;
    for (auto& c : fx->confetti) confetti += c->gameObject()->activeSelf();
    EXPECT_GT(confetti, 0);

    // During the count-up coins fly; the reward is what the rule pays, stored at the win.
    RunTo(BossManager::kCountUpDelay + 0.3);
    int flying = 0;
    for (auto& c : fx->coins) flying += c->gameObject()->activeSelf();
    EXPECT_GT(flying, 0);
    RunTo(BossManager::kCountUpDelay + 2);
    EXPECT_TRUE(manager->rewardShown());
    EXPECT_EQ(GameDataManager::instance()->GetCoins(), manager->healthPoints);
    for (auto& c : fx->coins) EXPECT_FALSE(c->gameObject()->activeSelf());
}

TEST_F(Battle, TheFirstBattleHintsAtTheFireControlUntilItIsHeld) {
    for (int level : {0, 1}) {
        SCOPED_TRACE(level);
        Enter(5, 0, 100, level);
        BattleFeedback* fx = BattleFeedback::instance();
        ASSERT_NE(fx, nullptr);
        if (level > 0) {
            EXPECT_FALSE(fx->fireHint->activeSelf());
            continue;
        }
        EXPECT_TRUE(fx->fireHint->activeSelf());
        engine::InputEvent press;
        press.type = engine::InputEvent::Type::PointerDown;
        press.position = {540, 360};
        rt->input().Feed(press);
        RunTo(0.5);
        EXPECT_FALSE(fx->fireHint->activeSelf());
    }
}

}  // namespace
