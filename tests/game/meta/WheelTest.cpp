// The fortune wheel on the shipped "Game" scene, worked through the pointer: what each of
// the eight draws costs, where it stops and what it pays; the advert spin of a short
// balance; the control while the wheel turns; the sector under the pointer at rest; the
// rules panel; a panel closed in the middle of a spin or before a free spin's answer; and
// the game killed while the wheel turns.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "TestCommand.h"
#include "TestFiles.h"
#include "TestRuntime.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/alert/AlertManager.h"
#include "framework/bootstrap/FrameworkConfig.h"
#include "framework/utility/UtilityRandom.h"
#include "game/home/MenuManager.h"
#include "game/meta/upgrades/PowerUpManager.h"
#include "game/meta/wheel/FortuneWheelManager.h"
#include "game/progress/GameDataManager.h"
#include "sdk/VK.h"
#include "tests/game/support/GameLaunch.h"

namespace {

namespace Random = VeskoFramework::Utility::Random;

// One launch of the game straight into "Game" with the wheel panel opened by a tap on
// its button.
struct WheelLaunch : vesko::test::GameLaunch {
    WheelLaunch(const std::filesystem::path& dir, int coins, bool withSdk = false)
        : GameLaunch(dir, vesko::test::GameLaunchOptions::WithCoins(coins, withSdk)) {
        Tap(Find("FortuneWheelButton"));
        panel = Find("FortuneWheelPanel");
        wheel = panel ? panel->GetComponent<FortuneWheelManager>() : nullptr;
        rows = engine::FindObjectOfType<PowerUpManager>();
    }
    // Frames until the spin and the balance label's count-up are over; the frame count.
    // The home overlay's balance label, behind the panel.
    std::string OverlayBalance() const {
        const MenuManager* menu = engine::FindObjectOfType<MenuManager>();
        return menu && menu->coinText.get() ? menu->coinText->text : "";
    }
    int SettleSpin() {
        int n = 0;
        for (; wheel->busy() && n < 600; ++n) Frames(1);
        return n;
    }
    engine::Transform* SpinLook(int child) { return wheel->TurnButton->transform()->GetChild(child); }
    float WheelAngleTo(float degrees) const {
        return engine::Quaternion::Angle(wheel->Circle->transform()->localRotation(),
                                         engine::Quaternion::Euler({0, 0, degrees}));
    }

    engine::GameObject* panel = nullptr;
    FortuneWheelManager* wheel = nullptr;
    PowerUpManager* rows = nullptr;
};

// A seed after which the wheel's draw picks sector `index` (of eight).
int SeedDrawing(int index) {
    for (int seed = 1; seed < 10000; ++seed) {
        Random::SetSeed(seed);
        if (Random::GetRandom(0, 8) == index) return seed;
    }
    return -1;
}

// The label of the sector whose middle is nearest the pointer.
std::string LabelUnderPointer(WheelLaunch& g) {
    const engine::Vector3 tip = g.Find("FortuneWheelPanel/Board/Pointer")->transform()->position();
    engine::Transform* circle = g.wheel->Circle->transform();
    std::string best;
    float nearest = 1e9f;
    for (int i = 0; i < circle->childCount(); ++i) {
        engine::Transform* sector = circle->GetChild(i);
        const float d = (sector->position() - tip).magnitude();
        if (d < nearest) {
            nearest = d;
            best = sector->Find("Label")->gameObject()->GetComponent<engine::Text>()->text;
        }
    }
    return best;
}

struct Wheel : ::testing::Test {
    std::filesystem::path dir = vesko::test::TempDir("wheel");
    ~Wheel() override { std::filesystem::remove_all(dir); }
};

TEST_F(Wheel, EachDrawStopsOnItsSectorPaysItsPrizeAndTheNextSpinStartsThere) {
    struct Draw {
        int index;
        float end, rest;
        int prize;
        const char* label;
    };
    const Draw draws[] = {
        {0, -1845, -45, 0, "谢谢参与"}, {1, -1890, -90, 2000, "2000"},   {2, -1935, -135, 2, "2"},
        {3, -1980, -180, 200, "200"},   {4, -2025, -225, 0, "谢谢参与"}, {5, -2070, -270, 500, "500"},
        {6, -2115, -315, 2000, "2000"}, {7, -2160, 0, 1000, "1000"},
    };
    WheelLaunch g(dir, 300 * 8);
    ASSERT_NE(g.wheel, nullptr);
    ASSERT_TRUE(g.panel->activeSelf());
    float previousRest = 0;
    for (const Draw& d : draws) {
        SCOPED_TRACE("drawn angle " + std::to_string((d.index + 1) * 45));
        const int before = g.Coins();
        Random::SetSeed(SeedDrawing(d.index));
        g.Tap(g.wheel->TurnButton->gameObject());
        ASSERT_TRUE(g.wheel->_isStarted);
        EXPECT_FLOAT_EQ(g.wheel->_finalAngle, d.end);
        EXPECT_FLOAT_EQ(g.wheel->_startAngle, previousRest) << "a spin starts from the last rest angle";
        EXPECT_LT(g.WheelAngleTo(previousRest), 2.f) << "and the wheel is still there after the first frame";

        // Half way the wheel is half way round; the frame that ends the spin lands on the
        // end rotation.
        g.Frames(119);
        EXPECT_LT(g.WheelAngleTo(previousRest + (d.end - previousRest) / 2), 1.f);
        while (g.wheel->_isStarted) g.Frames(1);
        EXPECT_LT(g.WheelAngleTo(d.end), 0.01f);
        EXPECT_FLOAT_EQ(g.wheel->_startAngle, d.rest);
        EXPECT_EQ(g.wheel->CoinsDeltaText->text, "+" + std::to_string(d.prize));
        EXPECT_EQ(LabelUnderPointer(g), d.label) << "the artwork agrees with the prize";
        EXPECT_EQ(g.Coins(), before - 300 + d.prize);
        EXPECT_EQ(engine::PlayerPrefs::GetInt("Coins"), before - 300 + d.prize);

        g.SettleSpin();
        EXPECT_EQ(g.wheel->CurrentCoinsAmount, g.Coins());
        EXPECT_EQ(g.wheel->CurrentCoinsText->text, MenuManager::CoinText(g.Coins()));
        previousRest = d.rest;
    }
    EXPECT_EQ(g.Coins(), 300 * 8 - 300 * 8 + 2000 + 2 + 200 + 500 + 2000 + 1000);
}

TEST_F(Wheel, ExactlyTheCostSpinsForCoinsAndTheControlWaitsForTheWheel) {
    WheelLaunch g(dir, 300);
    ASSERT_NE(g.wheel, nullptr);
    EXPECT_TRUE(g.SpinLook(0)->gameObject()->activeSelf()) << "the price look";
    EXPECT_FALSE(g.SpinLook(1)->gameObject()->activeSelf());
    EXPECT_EQ(g.wheel->CurrentCoinsText->text, "300");
    ASSERT_FALSE(g.rows->power_scale.isShowUpgrade) << "300 buys the first size level";

    Random::SetSeed(SeedDrawing(1));  // 2000
    g.Tap(g.wheel->TurnButton->gameObject());
    EXPECT_EQ(g.Coins(), 2000) << "the cost and the prize are stored when the spin starts";
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Coins"), 2000);
    EXPECT_EQ(g.wheel->CoinsDeltaText->text, "-300");
    EXPECT_TRUE(g.wheel->CoinsDeltaParent->activeSelf());
    EXPECT_FALSE(g.wheel->TurnButton->interactable());
    EXPECT_FLOAT_EQ(g.wheel->TurnButton->image()->color.a, 0.5f);
    EXPECT_TRUE(g.SpinLook(1)->gameObject()->activeSelf()) << "0 coins left: the advert look";

    // The panel counts the cost off; the prize shows only when the wheel stops, on the
    // overlay's balance behind the panel too.
    g.Frames(40);
    EXPECT_EQ(g.wheel->CurrentCoinsText->text, "0");
    EXPECT_EQ(g.OverlayBalance(), "300");
    g.Frames(40);
    EXPECT_FALSE(g.wheel->CoinsDeltaParent->activeSelf()) << "the delta goes after a second";

    // A press in the middle of the spin changes nothing.
    const float end = g.wheel->_finalAngle;
    const float into = g.wheel->_currentLerpRotationTime;
    g.Tap(g.wheel->TurnButton->gameObject());
    EXPECT_FLOAT_EQ(g.wheel->_finalAngle, end);
    EXPECT_GT(g.wheel->_currentLerpRotationTime, into);
    EXPECT_EQ(g.Coins(), 2000);
    EXPECT_EQ(g.wheel->CurrentCoinsText->text, "0");

    g.SettleSpin();
    EXPECT_EQ(g.Coins(), 2000);
    EXPECT_EQ(g.wheel->CurrentCoinsText->text, "2000");
    EXPECT_EQ(g.OverlayBalance(), "2000");
    EXPECT_FALSE(g.rows->power_scale.isShowUpgrade) << "the rows follow the balance";
    EXPECT_TRUE(g.wheel->TurnButton->interactable());
    EXPECT_FLOAT_EQ(g.wheel->TurnButton->image()->color.a, 1.f);
    EXPECT_TRUE(g.SpinLook(0)->gameObject()->activeSelf());
}

TEST_F(Wheel, ShortBalanceSpinsOnlyForAWatchedVideoAndKeepsItsCoins) {
    {
        // No platform answers: the video is not watched and nothing turns.
        WheelLaunch g(dir, 299);
        ASSERT_NE(g.wheel, nullptr);
        EXPECT_FALSE(g.SpinLook(0)->gameObject()->activeSelf());
        EXPECT_TRUE(g.SpinLook(1)->gameObject()->activeSelf()) << "the advert look";
        g.Tap(g.wheel->TurnButton->gameObject());
        g.Frames(60);
        EXPECT_FALSE(g.wheel->_isStarted);
        EXPECT_EQ(g.Coins(), 299);
    }
    std::filesystem::remove_all(dir);
    WheelLaunch g(dir, 299, true);
    Random::SetSeed(SeedDrawing(7));  // 1000
    g.Tap(g.wheel->TurnButton->gameObject());
    EXPECT_FALSE(g.wheel->_isStarted) << "nothing before the answer";
    for (int i = 0; i < 120 && !g.wheel->_isStarted; ++i) g.Frames(1);
    ASSERT_TRUE(g.wheel->_isStarted);
    EXPECT_EQ(g.Coins(), 1299) << "a free spin, its prize stored as it starts";
    EXPECT_FALSE(g.wheel->CoinsDeltaParent->activeSelf()) << "and no cost shown";
    g.SettleSpin();
    EXPECT_EQ(g.Coins(), 1299);
    EXPECT_EQ(g.wheel->CurrentCoinsText->text, "1299");
    EXPECT_TRUE(g.SpinLook(0)->gameObject()->activeSelf()) << "now the price look";
}

TEST_F(Wheel, RulesPanelHidesTheCloseAndSpinControlsUntilItIsClosed) {
    WheelLaunch g(dir, 0);
    ASSERT_NE(g.wheel, nullptr);
    engine::GameObject* close = g.Find("FortuneWheelPanel/Board/CloseFortuneWheelWindowButton");
    engine::GameObject* spin = g.Find("FortuneWheelPanel/TurnGachaButton");
    ASSERT_TRUE(close && spin);
    EXPECT_EQ(spin, g.wheel->TurnButton->gameObject());

    g.Tap(g.Find("FortuneWheelPanel/RulesButton"));
    engine::GameObject* rules = g.wheel->LotteryExplainPlane.get();
    ASSERT_TRUE(rules->activeSelf());
    EXPECT_FALSE(close->activeSelf());
    EXPECT_FALSE(spin->activeSelf());
    const std::string text =
        g.Find("FortuneWheelPanel/LotteryExplainPlane/Card/Rules")->GetComponent<engine::Text>()->text;
    for (const char* line : {"300 金币", "2000 金币 ×2 格", "1000 金币 ×1 格", "谢谢参与 ×2 格"})
        EXPECT_NE(text.find(line), std::string::npos) << line;

    g.Tap(g.Find("FortuneWheelPanel/LotteryExplainPlane/Card/Close"));
    EXPECT_FALSE(rules->activeSelf());
    EXPECT_TRUE(close->activeSelf());
    EXPECT_TRUE(spin->activeSelf());

    g.Tap(close);
    EXPECT_FALSE(g.panel->activeSelf());
}

// Closing the panel stops its frames and routines: the prize of a spin already paid for
// is paid at once, and a balance changed while the panel was closed prices the next spin.
TEST_F(Wheel, ClosedMidSpinStillPaysAndReopenedPricesAgainstTheBalance) {
    WheelLaunch g(dir, 300);
    ASSERT_NE(g.wheel, nullptr);
    Random::SetSeed(SeedDrawing(5));  // 500
    g.Tap(g.wheel->TurnButton->gameObject());
    g.Frames(30);
    ASSERT_TRUE(g.wheel->_isStarted);
    g.Tap(g.Find("FortuneWheelPanel/Board/CloseFortuneWheelWindowButton"));
    ASSERT_FALSE(g.panel->activeSelf());
    EXPECT_EQ(g.Coins(), 500);
    EXPECT_EQ(g.OverlayBalance(), "500") << "a spin settled at once shows at once";
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Coins"), 500);
    EXPECT_FALSE(g.rows->power_scale.isShowUpgrade) << "rows wired for the prize";

    // The coins go elsewhere while the panel is closed.
    GameDataManager::instance()->RemoveCoins(400);
    g.Tap(g.Find("FortuneWheelButton"));
    ASSERT_TRUE(g.panel->activeSelf());
    EXPECT_FLOAT_EQ(g.wheel->_startAngle, -270) << "the wheel rests where the spin ended";
    EXPECT_EQ(g.wheel->CurrentCoinsText->text, "100");
    EXPECT_TRUE(g.SpinLook(1)->gameObject()->activeSelf()) << "100 coins: the advert look";
    g.Tap(g.wheel->TurnButton->gameObject());
    g.Frames(10);
    EXPECT_FALSE(g.wheel->_isStarted);
    EXPECT_EQ(g.Coins(), 100) << "never below zero";
}

TEST_F(Wheel, SpinStillTurningWhenTheGameQuitsIsPaidByTheNextLaunch) {
    {
        WheelLaunch g(dir, 300);
        ASSERT_NE(g.wheel, nullptr);
        Random::SetSeed(SeedDrawing(3));  // 200
        g.Tap(g.wheel->TurnButton->gameObject());
        g.Frames(30);
        ASSERT_TRUE(g.wheel->_isStarted);
    }
    engine::Runtime rt(vesko::test::QuietOptions(dir));
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Coins"), 200);
}

}  // namespace

namespace {

TEST_F(Wheel, FreeSpinAnsweredAfterThePanelClosedOrTheSceneWentIsStillPaid) {
    for (bool leaveScene : {false, true}) {
        SCOPED_TRACE(leaveScene ? "scene left" : "panel closed");
        std::filesystem::remove_all(dir);
        WheelLaunch g(dir, 299, true);
        ASSERT_NE(g.wheel, nullptr);
        Random::SetSeed(SeedDrawing(7));  // 1000
        g.Tap(g.wheel->TurnButton->gameObject());
        // The loading panel holds the screen while the video loads; a slow host outlasts its
        // time-out, and the player goes on before the answer comes.
        VeskoFramework::AlertManager::Instance().HideLoading();
        if (leaveScene)
            engine::SceneManager::LoadScene("Shop");
        else
            g.Tap(g.Find("FortuneWheelPanel/Board/CloseFortuneWheelWindowButton"));
        g.Frames(60);
        EXPECT_EQ(g.Coins(), 1299);
        EXPECT_EQ(engine::PlayerPrefs::GetInt("Coins"), 1299);
        if (leaveScene) continue;
        g.Tap(g.Find("FortuneWheelButton"));
        EXPECT_FALSE(g.wheel->busy());
        EXPECT_FLOAT_EQ(g.wheel->_startAngle, 0) << "at rest on the sector it paid";
        EXPECT_EQ(g.wheel->CurrentCoinsText->text, "1299");
    }
}

// The game killed (SIGKILL) while the wheel turns: the next launch finds the spin paid for
// and its prize paid.
TEST(GameBinaryWheel, KilledWhileTheWheelTurnsKeepsThePaidSpinAndItsPrize) {
    vesko::test::GameBinary bin;
    bin.Prefs("set Coins int 350");
    for (const char* name : {"Rabbit", "Dog", "Pig", "Snake", "Fish", "Batman", "Hulk", "Panther", "Wonder"})
        bin.Prefs(std::string("set ") + name + "_unlocked int 1");  // nothing to buy: straight to the wheel
    const std::string out = vesko::test::RunUntilKilledAt(bin.Game("--autoplay-shop --seconds 60"),
                                                          "autoplay: wheel turning for ");
    const size_t turning = out.find("autoplay: wheel turning for ");
    ASSERT_NE(turning, std::string::npos) << out;
    int prize = -1;
    ASSERT_EQ(std::sscanf(out.c_str() + turning, "autoplay: wheel turning for 300, prize %d", &prize), 1)
        << out;
    EXPECT_EQ(out.find("autoplay: wheel spun"), std::string::npos) << "killed mid-turn";
    EXPECT_EQ(bin.StoredInt("Coins"), 350 - 300 + prize);
}

}  // namespace
