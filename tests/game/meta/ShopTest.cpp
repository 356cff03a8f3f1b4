// The character shop on the shipped "Shop" scene with the real preferences: the first
// visit, buying and equipping through a finger's taps, what is stored, stored values that
// do not fit, the way back home, the title screen, and the bot's visit to the shop.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "TestCommand.h"
#include "TestFiles.h"
#include "TestRuntime.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/PrefsStore.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "framework/alert/AlertManager.h"
#include "game/battle/BossManager.h"
#include "game/bot/AutoPlay.h"
#include "game/home/MenuManager.h"
#include "game/meta/shop/CharacterButton.h"
#include "game/meta/shop/ShopManager.h"
#include "game/round/GameManager.h"
#include "game/round/PlayerControl.h"
#include "game/sound/SoundManager.h"
#include "tests/game/support/GameLaunch.h"

namespace {

// One launch straight into a scene ("Shop" unless said). `before` runs once the scene's
// objects exist, before their first frame.
struct Launch : vesko::test::GameLaunch {
    // An empty `before` is handed on as an empty function instead of being wrapped, because
    // calling an empty std::function throws. When it is set, the wrapper holds its own copy, so it
    // does not depend on the constructor's argument staying alive.
    explicit Launch(const std::filesystem::path& dir, const std::function<void()>& prefs = {},
                    const std::string& scene = "Shop", const std::function<void(ShopManager&)>& before = {})
        : GameLaunch(dir, {.scene = scene,
                           .prefs = prefs,
                           .beforeFirstFrame = before ? std::function<void()>([before] {
                               // A scene without a ShopManager skips the hook, so the same
                               // constructor serves "Menu" and "Game" as well.
                               if (auto* shop = engine::FindObjectOfType<ShopManager>()) before(*shop);
                           })
                                                      : std::function<void()>(),
                           .frames = 2}) {}
    // Looked up again on each call and not cached, since a tap in a test can lead to another scene
    // and take the shop away.
    ShopManager* Shop() const { return engine::FindObjectOfType<ShopManager>(); }
    // Null when no entry shows a character of that name. An entry that has no character bound is
    // passed over before its name is read.
    CharacterButton* Entry(const std::string& name) const {
        for (CharacterButton* b : engine::FindObjectsOfType<CharacterButton>())
            if (b->character() && b->character()->name == name) return b;
        return nullptr;
    }
    // The shop's sounds that started so far, by catalogue entry.
    bool Played(const Mardel::SoundManager::Sound& sound) {
        // A voice is matched to the catalogue entry by its clip. The check on `sound.clip` keeps
        // an entry without a clip from matching a voice that has none either.
        for (auto& v : rt->Singleton<engine::AudioMixer>().Voices())
            if (sound.clip && v.clip == sound.clip) return true;
        return false;
    }
    // The preview skins that are shown.
    std::string ShownPreview() const {
        // Names are joined with commas so that two skins shown together read as "Rabbit,Dog" and
        // fail a comparison with one name. An empty string means that no preview is shown.
        std::string shown;
        for (auto& p : Shop()->gameObjects)
            if (p.get() && p->activeSelf()) shown += (shown.empty() ? "" : ",") + p->name;
        return shown;
    }
};

// Each test gets its own data folder. Launches made one after another in a test share it, which is
// how a test sees what an earlier launch stored; a test that needs a clean start between cases
// empties the folder itself.
struct Shop : ::testing::Test {
    std::filesystem::path dir = vesko::test::TempDir("shop");
    ~Shop() override { std::filesystem::remove_all(dir); }
};

// The rabbit owned and worn, with a balance.
std::function<void()> Owned(int coins) {
    // The balance is captured by value because the function runs later, during the launch, when
    // `Owned` has already returned. The stored selection also keeps the first-visit purchase from
    // running, so the balance a test asks for is the one it starts with.
    return [coins] {
        engine::PlayerPrefs::SetInt("Coins", coins);
        engine::PlayerPrefs::SetInt("Rabbit_unlocked", 1);
        engine::PlayerPrefs::SetString("selectedCharacter", "Rabbit");
    };
}

// Prices are read from the running scene so that the tests hold when a price is changed. An
// unknown name marks the test as failed but lets it go on with 0.
int Price(ShopManager* shop, const std::string& name) {
    for (auto& c : shop->characters)
        if (c.name == name) return c.unlockCost;
    ADD_FAILURE() << "no character " << name;
    return 0;
}

TEST_F(Shop, EntriesFollowTheListWithPicturesChineseNamesAndPrices) {
    Launch g(dir, Owned(0));
    ShopManager* shop = g.Shop();
    ASSERT_NE(shop, nullptr);
    const char* names[][2] = {{"Rabbit", "兔子"}, {"Dog", "狗狗"},     {"Pig", "猪猪"},
                              {"Snake", "蛇蛇"},  {"Fish", "小鱼"},    {"Batman", "蝙蝠侠"},
                              {"Hulk", "浩克"},   {"Panther", "黑豹"}, {"Wonder", "神奇先生"}};
    ASSERT_EQ(shop->characters.size(), 9u);
    auto& entries = shop->characterButtonParent->transform()->children();
    ASSERT_EQ(entries.size(), 9u);
    // Starts below zero so that the strict comparison in the loop also accepts a first price of 0.
    int lastPrice = -1;
    for (size_t i = 0; i < 9; ++i) {
        auto* entry = entries[i]->gameObject()->GetComponent<CharacterButton>();
        ASSERT_NE(entry, nullptr);
        const Character& c = shop->characters[i];
        EXPECT_EQ(c.name, names[i][0]);
        // Compared by address: the entry has to point at the element in the shop's own list, so
        // that a change to that element, such as becoming unlocked, is what the entry sees. A copy
        // with equal values would fail.
        EXPECT_EQ(entry->character(), &c);
        EXPECT_EQ(entry->nameText->text, names[i][1]);
        EXPECT_TRUE(c.icon && entry->iconImage->sprite == c.icon) << c.name;
        EXPECT_EQ(c.gameObject.get(), shop->gameObjects[i].get());
        EXPECT_EQ(c.gameObject->name, c.name) << "the preview is the character's skin";
        EXPECT_GT(c.unlockCost, lastPrice) << "cheapest first";
        lastPrice = c.unlockCost;
        // The rabbit is owned and worn here, so its label and state picture do not show a price.
        // The other eight are still for sale.
        if (i > 0) {
            EXPECT_EQ(entry->costText->text, std::to_string(c.unlockCost));
            EXPECT_EQ(entry->StateButton->sprite, entry->purchaseStateButton);
        }
    }
    // A name outside the table gives an empty text and an error in the log, not the English name.
    EXPECT_EQ(CharacterButton::EnglishTransitionChinese("Unicorn"), "");
    EXPECT_TRUE(g.Logged("未匹配的名称: Unicorn", engine::LogLevel::Error));
}

// One case of the first visit: what the rabbit costs, what the player has, and whether the
// purchase is expected to go through.
struct FirstVisit {
    int rabbitPrice, coins;
    bool bought;
};

// Only the balance is stored, so the shop finds no selected character and tries to buy the rabbit
// by itself. With a price of 50, a balance of 50 buys it and leaves 0, while 49 is refused and
// stays 49. The first case needs a shipped price that a balance of 0 can pay.
TEST_F(Shop, FirstVisitTakesTheRabbitThroughThePurchasePath) {
    for (FirstVisit v : {FirstVisit{-1, 0, true}, FirstVisit{50, 50, true}, FirstVisit{50, 49, false}}) {
        SCOPED_TRACE("price " + std::to_string(v.rabbitPrice) + ", coins " + std::to_string(v.coins));
        // Without this the rabbit bought in one case would still be owned in the next, and its
        // first visit would not be a first one.
        std::filesystem::remove_all(dir);
        // -1: the shipped price.
        Launch g(
            dir, [&] { engine::PlayerPrefs::SetInt("Coins", v.coins); }, "Shop",
            [&](ShopManager& shop) {
                // The price has to change before the first frame, as the shop makes its purchase
                // without a tap and the launch returns only after its frames have run.
                if (v.rabbitPrice >= 0) shop.characters[0].unlockCost = v.rabbitPrice;
            });
        ShopManager* shop = g.Shop();
        auto* sound = Mardel::SoundManager::Instance();
        CharacterButton* rabbit = g.Entry("Rabbit");
        ASSERT_TRUE(shop && sound && rabbit);
        const int price = shop->characters[0].unlockCost;
        // Exactly one of the two sounds is expected in each case, so a refused purchase that also
        // played the unlock sound would fail.
        EXPECT_EQ(g.Played(sound->CharacterUnlock), v.bought);
        EXPECT_EQ(g.Played(sound->CharacterLock), !v.bought);
        EXPECT_EQ(shop->characters[0].isUnlocked, v.bought);
        EXPECT_EQ(engine::PlayerPrefs::GetInt("Rabbit_unlocked", 0), v.bought ? 1 : 0);
        // The defaults "none" here and -1 for the coins below are values the shop does not store,
        // so a key that was never written can be told from one written as empty or zero.
        EXPECT_EQ(engine::PlayerPrefs::GetString("selectedCharacter", "none"), v.bought ? "Rabbit" : "none");
        EXPECT_EQ(shop->Balance(), v.bought ? v.coins - price : v.coins);
        EXPECT_EQ(engine::PlayerPrefs::GetInt("Coins", -1), v.bought ? v.coins - price : v.coins);
        EXPECT_EQ(shop->coinText->text, std::to_string(shop->Balance()));
        EXPECT_EQ(shop->selectedButton.get(), v.bought ? rabbit : nullptr);
        EXPECT_EQ(rabbit->frame->activeSelf(), v.bought);
        EXPECT_EQ(rabbit->costText->text, v.bought ? "已装备" : std::to_string(price));
        EXPECT_EQ(g.ShownPreview(), v.bought ? "Rabbit" : "");
        EXPECT_EQ(g.Logged("已装备", engine::LogLevel::Error), v.bought);
    }
}

TEST_F(Shop, TappingAnEntryBuysWithExactlyThePriceAndItStaysBoughtAndWorn) {
    // Read in a launch of its own, which its scope closes before the next one opens the same
    // folder. The next launch then sets the balance to this price, so the purchase is tested at
    // its exact limit.
    int price = 0;
    {
        Launch probe(dir, Owned(0));
        price = Price(probe.Shop(), "Dog");
    }
    {
        Launch g(dir, Owned(price));
        ShopManager* shop = g.Shop();
        CharacterButton* dog = g.Entry("Dog");
        CharacterButton* rabbit = g.Entry("Rabbit");
        ASSERT_TRUE(dog && rabbit);
        EXPECT_EQ(shop->selectedButton.get(), rabbit);
        EXPECT_TRUE(dog->button->IsInteractable());
        // A single tap both buys and equips: the checks below expect the price to be gone and the
        // dog to be worn without a second press.
        g.Tap(dog->gameObject());
        EXPECT_EQ(shop->Balance(), 0);
        EXPECT_EQ(shop->coinText->text, "0");
        EXPECT_TRUE(g.Played(Mardel::SoundManager::Instance()->CharacterUnlock));
        EXPECT_EQ(shop->selectedButton.get(), dog);
        EXPECT_EQ(dog->costText->text, "已装备");
        EXPECT_EQ(dog->StateButton->sprite, dog->equippedStateButton);
        EXPECT_TRUE(dog->frame->activeSelf());
        EXPECT_EQ(dog->GetComponent<engine::Image>()->sprite, dog->Selected);
        // Taking off the rabbit must reset its label, state picture, frame and background
        // together. One left behind would show two entries as worn.
        EXPECT_EQ(rabbit->costText->text, "装备");
        EXPECT_EQ(rabbit->StateButton->sprite, rabbit->equipStateButton);
        EXPECT_FALSE(rabbit->frame->activeSelf());
        EXPECT_EQ(rabbit->GetComponent<engine::Image>()->sprite, rabbit->NotSelected);
        EXPECT_EQ(g.ShownPreview(), "Dog");

        // Back to the rabbit: owned, so one press wears it and nothing is paid.
        g.Tap(rabbit->gameObject());
        EXPECT_EQ(shop->selectedButton.get(), rabbit);
        EXPECT_EQ(g.ShownPreview(), "Rabbit");
        // The dog is put on again so that the next launch has to restore a selection other than
        // the rabbit that `Owned` stored.
        g.Tap(dog->gameObject());
    }
    // Durable: a new process reads what the purchase stored.
    Launch again(dir);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Coins", -1), 0);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Dog_unlocked", 0), 1);
    EXPECT_EQ(engine::PlayerPrefs::GetString("selectedCharacter", ""), "Dog");
    EXPECT_EQ(again.Shop()->selectedButton.get(), again.Entry("Dog"));
    EXPECT_EQ(again.Entry("Dog")->costText->text, "已装备");
    EXPECT_EQ(again.Entry("Rabbit")->costText->text, "装备");
}

// Ownership, the worn character and the price are one commit of the store: the process
// ending during a purchase keeps either all of it or none of it.
TEST_F(Shop, PurchaseReachesTheStoreAsOneCommit) {
    int price = 0;
    {
        Launch probe(dir, Owned(0));
        price = Price(probe.Shop(), "Dog");
    }
    // The 7 coins left over show that the price was subtracted; with the exact price the remaining
    // 0 could not be told from a balance that was simply cleared.
    Launch g(dir, Owned(price + 7));
    ShopManager* shop = g.Shop();
    ASSERT_TRUE(shop);
    for (auto& c : shop->characters) {
        if (c.name != "Dog") continue;
        // Created after the launch, so that the commits made while starting up and opening the
        // shop are not counted.
        const vesko::test::StoreCommits commits(dir);
        // Called directly and not through a tap, so no frames run between the start of the count
        // and the check of it.
        shop->SelectCharacter(c, true);
        EXPECT_EQ(commits.Since(), 1);
    }
    // A second store opened on the same path while the game is still running. It shows what has
    // been committed, not what the running game holds.
    engine::PrefsStore other(engine::PrefsStore::PathIn(dir));
    EXPECT_EQ(other.GetInt("Coins", -1), 7);
    EXPECT_EQ(other.GetInt("Dog_unlocked"), 1);
    EXPECT_EQ(other.GetString("selectedCharacter"), "Dog");
}

TEST_F(Shop, EntriesTooDearAreNotClickableAndOneThatBecameTooDearPlaysTheLock) {
    int dog = 0, pig = 0;
    {
        Launch probe(dir, Owned(0));
        dog = Price(probe.Shop(), "Dog");
        pig = Price(probe.Shop(), "Pig");
    }
    ASSERT_LT(dog, pig);
    // The pig's price buys either the dog or the pig, but not both, which sets up the entry that
    // becomes too dear further down.
    Launch g(dir, Owned(pig));
    ShopManager* shop = g.Shop();
    CharacterButton* dear = nullptr;
    for (auto& c : shop->characters)
        if (!c.isUnlocked) {
            CharacterButton* entry = g.Entry(c.name);
            // The comparison includes equality: the pig costs exactly the balance and has to be
            // clickable.
            EXPECT_EQ(entry->button->IsInteractable(), c.unlockCost <= pig) << c.name;
            if (c.unlockCost > pig && !dear) dear = entry;
        }
    ASSERT_NE(dear, nullptr);
    g.Tap(dear->gameObject());
    EXPECT_EQ(shop->Balance(), pig) << "a press on an entry that is not clickable does nothing";
    // The silence matters: a press on a disabled entry must not reach the purchase code, which
    // would answer a refusal with the lock sound.
    EXPECT_FALSE(g.Played(Mardel::SoundManager::Instance()->CharacterLock));

    g.Tap(g.Entry("Dog")->gameObject());
    ASSERT_EQ(shop->Balance(), pig - dog);
    // A purchase does not work out again which entries can be pressed. The pig's entry therefore
    // still takes the tap, and the refusal has to come from the price check in the shop itself.
    EXPECT_TRUE(g.Entry("Pig")->button->IsInteractable()) << "keeps the clickability it had";
    g.Tap(g.Entry("Pig")->gameObject());
    EXPECT_TRUE(g.Played(Mardel::SoundManager::Instance()->CharacterLock));
    EXPECT_EQ(shop->Balance(), pig - dog);
    EXPECT_FALSE(shop->characters[2].isUnlocked);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Pig_unlocked", 0), 0);
    // A refused purchase leaves the worn character alone.
    EXPECT_EQ(shop->selectedButton.get(), g.Entry("Dog"));

    // Coins handed to the shop go to the store: shown and stored at once.
    shop->AddCoins(pig);
    // After the dog the balance was pig - dog, and adding the pig's price gives 2 * pig - dog. If
    // the dog costs 300 and the pig, say, 500, the balance goes 500, 200, 700, and back to 200
    // once the pig is bought.
    EXPECT_EQ(shop->coinText->text, std::to_string(2 * pig - dog));
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Coins", -1), 2 * pig - dog);
    g.Tap(g.Entry("Pig")->gameObject());
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Coins", -1), pig - dog);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Pig_unlocked", 0), 1);
}

TEST_F(Shop, StoredValuesThatFitNothingSelectNothingAndOnlyOneMeansOwned) {
    {
        Launch g(dir, [] {
            engine::PlayerPrefs::SetInt("Coins", 5000);
            engine::PlayerPrefs::SetString("selectedCharacter", "Unicorn");
        });
        EXPECT_EQ(g.Shop()->selectedButton.get(), nullptr);
        EXPECT_EQ(g.ShownPreview(), "");
        EXPECT_EQ(g.Shop()->Balance(), 5000);
        // A stored selection is enough to rule out the first-visit purchase, even when it names no
        // character and there are coins to spare. The unknown name is also left in the store as it
        // was.
        EXPECT_EQ(engine::PlayerPrefs::GetInt("Rabbit_unlocked", 0), 0) << "no first-visit purchase";
        EXPECT_EQ(engine::PlayerPrefs::GetString("selectedCharacter", ""), "Unicorn");
    }
    std::filesystem::remove_all(dir);
    Launch g(dir, [] {
        // The second pair of brackets runs the returned function at once, and the two keys below
        // are then added to what it stored.
        Owned(0)();
        engine::PlayerPrefs::SetInt("Dog_unlocked", 2);
        engine::PlayerPrefs::SetInt("Pig_unlocked", 1);
    });
    // Ownership is the stored value 1 and nothing else, so 2 leaves the dog for sale, and with no
    // coins its entry cannot be pressed.
    EXPECT_FALSE(g.Shop()->characters[1].isUnlocked);
    EXPECT_EQ(g.Entry("Dog")->StateButton->sprite, g.Entry("Dog")->purchaseStateButton);
    EXPECT_FALSE(g.Entry("Dog")->button->IsInteractable());
    EXPECT_TRUE(g.Shop()->characters[2].isUnlocked);
    EXPECT_EQ(g.Entry("Pig")->costText->text, "装备");
    EXPECT_EQ(g.Entry("Pig")->StateButton->sprite, g.Entry("Pig")->equipStateButton);
}

TEST_F(Shop, AfterAPurchaseTheWayBackShowsTheBalanceAndTheLevelAndBattleWearTheSkin) {
    Launch g(dir, Owned(1000));
    const int left = 1000 - Price(g.Shop(), "Dog");
    g.Tap(g.Entry("Dog")->gameObject());
    g.Tap(engine::GameObject::Find("Back"));
    // The scene change that the tap asked for needs frames to take place; the lookups below would
    // otherwise still search the shop.
    g.Frames(2);
    ASSERT_EQ(engine::SceneManager::GetActiveScene().name, "Game");
    auto* menu = engine::FindObjectOfType<MenuManager>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->coinText->text, std::to_string(left));
    auto* player = engine::FindObjectOfType<PlayerControl>();
    ASSERT_NE(player, nullptr);
    // Names are run together without a separator, so a second skin left on would give something
    // like "RabbitDog" and fail.
    std::string shown;
    for (auto& skin : player->characters)
        if (skin.get() && skin->activeSelf()) shown += skin->name;
    EXPECT_EQ(shown, "Dog");

    // The battle is loaded directly, without playing the level, to check that it picks the worn
    // skin by itself.
    engine::SceneManager::LoadScene("Attack");
    g.Frames(2);
    auto* battle = engine::FindObjectOfType<BossManager>();
    ASSERT_NE(battle, nullptr);
    shown.clear();
    for (auto& skin : battle->PlayerSkins)
        if (skin.get() && skin->activeSelf()) shown += skin->name;
    EXPECT_EQ(shown, "Dog");
}

// The coin offer's video asked for on the home overlay, then into the shop: its answer and a
// purchase there, in either order, leave the same balance.
TEST_F(Shop, CoinOfferAnsweredInTheShopAndAPurchaseThereAddUpInEitherOrder) {
    // The offer pays 300, so both orders must end at 1000 + 300 - price. With the dog at 300 the
    // label goes 1300, 1000 in the first order and 700, 1000 in the second. A shop that kept its
    // own copy of the balance would lose the reward or give the price back in one of them.
    for (bool answerFirst : {true, false}) {
        SCOPED_TRACE(answerFirst ? "answer, then purchase" : "purchase, then answer");
        std::filesystem::remove_all(dir);
        vesko::test::GameLaunch g(dir, {.coins = 1000, .withSdk = true, .prefs = Owned(1000)});
        g.Tap(g.Find("CoinsOffer"));
        g.Tap(g.Find("Get"));
        // The loading panel holds the screen while the video loads; a slow host outlasts its
        // time-out, and the player goes on before the answer comes.
        VeskoFramework::AlertManager::Instance().HideLoading();
        g.Tap(g.Find("CoinsPanel/Card/Close"));
        g.Tap(g.Find("ShopButton"));
        g.Frames(2);
        auto* shop = engine::FindObjectOfType<ShopManager>();
        ASSERT_NE(shop, nullptr);
        // The entries are searched here because this launch starts on the home overlay and uses
        // the plain `GameLaunch`, which has no `Entry`.
        auto buyDog = [&] {
            for (CharacterButton* b : engine::FindObjectsOfType<CharacterButton>())
                if (b->character() && b->character()->name == "Dog") g.Tap(b->gameObject());
        };
        const int price = Price(shop, "Dog");
        if (answerFirst) {
            // These frames give the video's answer time to arrive. In the other order the same
            // wait comes after the purchase.
            g.Frames(45);
            EXPECT_EQ(shop->coinText->text, "1300") << "the shop's label follows the answer";
            buyDog();
        } else {
            buyDog();
            EXPECT_EQ(shop->coinText->text, std::to_string(1000 - price));
            g.Frames(45);
        }
        // The balance is compared in the store, in the game's own count and on the label, as each
        // of them could be the one left behind.
        EXPECT_EQ(engine::PlayerPrefs::GetInt("Coins"), 1300 - price);
        EXPECT_EQ(g.Coins(), 1300 - price);
        EXPECT_EQ(shop->coinText->text, std::to_string(1300 - price));
        EXPECT_EQ(engine::PlayerPrefs::GetInt("Dog_unlocked"), 1);
    }
}

TEST_F(Shop, TitleScreenLeadsIntoTheLevelAndTheShop) {
    for (auto [caption, scene] : {std::pair{"Play", "Game"}, std::pair{"Shop", "Shop"}}) {
        // A player who agreed to the title screen's privacy banner before: it stays closed.
        Launch g(
            dir, [] { engine::PlayerPrefs::SetInt("privacyPolicyAgreed", 1); }, "Menu");
        // The caption is also the name of the button's object, so one string finds the control in
        // each case.
        g.Tap(engine::GameObject::Find(caption));
        g.Frames(2);
        EXPECT_EQ(engine::SceneManager::GetActiveScene().name, scene);
    }
}

// One visit of the bot: the balance it starts with, the exact line it must report, and the
// character worn afterwards.
struct BotVisit {
    int coins;
    const char* line;
    const char* worn;
};

TEST_F(Shop, BotBuysTheCheapestItCanAffordThroughTapsThenStartsTheLevel) {
    // Balances that leave less than a spin, so the shop line is the visit's last report.
    for (BotVisit v : {BotVisit{500, "autoplay: shop bought Dog for 300, coins 200", "Dog"},
                       BotVisit{100, "autoplay: shop nothing affordable, coins 100", "Rabbit"}}) {
        SCOPED_TRACE(v.line);
        std::filesystem::remove_all(dir);
        Launch g(
            dir, [&] { engine::PlayerPrefs::SetInt("Coins", v.coins); }, "Game");
        engine::GameObject* holder = engine::GameObject::Create("AutoPlay");
        // The bot goes from the level scene to the shop and back, and without this its holder
        // would be destroyed at the first scene change.
        engine::DontDestroyOnLoad(holder);
        auto* bot = holder->AddComponent<AutoPlay>();
        bot->play = true;
        bot->visitShop = true;
        // Stops as soon as the level has started and gives up after 600 frames. The manager is
        // checked for null on each pass, as it may not exist while the shop is the active scene.
        for (int i = 0; i < 600 && !(GameManager::instance() && GameManager::instance()->iSGameStarted); ++i)
            g.Frames(1);
        EXPECT_EQ(bot->lastShopReport(), v.line);
        ASSERT_NE(GameManager::instance(), nullptr);
        EXPECT_TRUE(GameManager::instance()->iSGameStarted) << "back home, the level started";
        // Only the coins were stored, so the rabbit in the second case comes from the shop's own
        // first-visit purchase and not from the bot.
        EXPECT_EQ(engine::PlayerPrefs::GetString("selectedCharacter", ""), v.worn);
        std::string shown;
        for (auto& skin : engine::FindObjectOfType<PlayerControl>()->characters)
            if (skin.get() && skin->activeSelf()) shown += skin->name;
        EXPECT_EQ(shown, v.worn);
    }
}

using vesko::test::RunCommand;

// The game binary with the shopping bot on its own data folder.
struct ShoppingBot : vesko::test::GameBinary {
    // The game runs as a separate process, so the tests below can judge it only by the text it
    // prints and by what it leaves in its preferences.
    std::string Play(int seconds) const {
        return RunCommand(Game("--autoplay-shop --seconds " + std::to_string(seconds)));
    }
};

// Nothing to buy on the first visit, the cheapest character once a couple of levels have
// paid for it, and it stays worn.
TEST(GameBinaryShop, BotShopsBeforeEachLevelThroughTheOverlay) {
    ShoppingBot bot;
    std::string out = bot.Play(60);
    const size_t first = out.find("autoplay: shop nothing affordable, coins 0\n");
    const size_t level = out.find("autoplay: level 1 caught ");
    // The remaining coins are left out of the searched text because they depend on what the levels
    // paid.
    const size_t bought = out.find("autoplay: shop bought Dog for 300, coins ");
    EXPECT_NE(first, std::string::npos) << out;
    EXPECT_LT(first, level) << "the shop comes before the level";
    ASSERT_NE(bought, std::string::npos) << out;
    // The search starts at the purchase, so only a third level reported after it counts.
    EXPECT_NE(out.find("autoplay: level 3 caught ", bought), std::string::npos) << "and the level after it";
    EXPECT_EQ(bot.Prefs("get selectedCharacter"), "Dog\n");
}

// After the shop, a balance of a spin or more turns the wheel once, through its controls,
// and the level starts after the prize is paid.
TEST(GameBinaryShop, BotSpinsTheWheelAfterTheShopWhenItHasTheCoins) {
    ShoppingBot bot;
    bot.Prefs("set Coins int 900");  // the dog (300) leaves 600: one spin
    std::string out = bot.Play(12);
    const size_t bought = out.find("autoplay: shop bought Dog for 300, coins 600\n");
    const size_t spun = out.find("autoplay: wheel spun for 300, prize ");
    const size_t level = out.find("autoplay: level 1 caught ");
    ASSERT_NE(spun, std::string::npos) << out;
    // A missing purchase line gives npos, which is larger than any position, so this comparison
    // fails for it too.
    EXPECT_LT(bought, spun);
    EXPECT_EQ(out.find("autoplay: wheel spun", spun + 1), std::string::npos) << "one spin a visit";
    int prize = -1, left = -1;
    // The prize varies from run to run, so it is read from the report together with the balance. A
    // result of 2 means that both numbers were found.
    ASSERT_EQ(
        std::sscanf(out.c_str() + spun, "autoplay: wheel spun for 300, prize %d, coins %d", &prize, &left),
        2);
    EXPECT_TRUE(prize == 0 || prize == 2 || prize == 200 || prize == 500 || prize == 1000 || prize == 2000)
        << prize;
    // 900 less 300 for the dog and 300 for the spin is 300, to which the prize is added: a prize
    // of 500 must leave 800.
    EXPECT_EQ(left, 300 + prize);
    // The level starts after the wheel is closed, and its time runs from its own start.
    EXPECT_TRUE(level == std::string::npos || level > spun) << out;
    // A level whose time had run down while the wheel was open would end with nothing caught.
    EXPECT_EQ(out.find("autoplay: level 1 caught 0 "), std::string::npos) << out;
}

}  // namespace
