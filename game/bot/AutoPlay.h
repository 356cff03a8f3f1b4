#pragma once
// A bot that plays the level the way a person does, through the pointer alone: it
// presses near the middle of the screen and drags toward the nearest collectible it can
// see (through the camera's projection), until the level ends. When the home overlay is
// up it taps the overlay's start control first, as a finger would; with startLevel alone
// it starts each level directly, as the start control does. When the battle scene loads it prints
//   autoplay: level N caught X of Y items in T s
// In the battle it holds the fire control (switching to another ammunition button when
// the selected one runs dry), and at the outcome prints
//   autoplay: battle N won|lost in T s, reward R
// then takes "next level" once the reward is paid, or the way back after a loss.
// With visitShop it first goes into the character shop from the home overlay (once per
// visit of the overlay), buys and wears the cheapest locked character it can afford and
// prints
//   autoplay: shop bought NAME for PRICE, coins LEFT   (or: shop nothing affordable, coins N)
// then goes back, and with 300 coins or more opens the fortune wheel, spins it once for
// coins, prints when the wheel starts to turn
//   autoplay: wheel turning for COST, prize P
// waits for the wheel and its count-up and prints
//   autoplay: wheel spun for COST, prize P, coins LEFT
// then closes the wheel and starts the level.
// With buyUpgrades it first buys, on the home overlay, every upgrade level its coins pay for
// (the cheapest row first), printing
//   autoplay: upgrade ROW to level L for COST, coins LEFT
// A skill makes it play as a person of that skill would: perfect (at once, straight at the
// item, full reach), casual (60 % reach, 0.35 s to react to a new goal, up to 20 degrees off
// its line) or slow (casual at half reach).
// With takeOffers it also takes the game's rewarded offers when they are shown and it
// cannot pay: a free upgrade and the coin offer on the home overlay, a free spin of the
// fortune wheel when a paid spin is beyond its coins (each at most once per showing of the
// overlay), and the doubled reward after a won battle. It watches the video to its
// end, closes it, and prints once the game has paid
//   autoplay: rewarded video for OFFER paid
// An interstitial it closes as soon as its close control shows, printing
//   autoplay: interstitial closed
// When the game quits it prints what the session came to:
//   autoplay: played L levels, battles W won and F lost, coins C, T s
// Before all of that it answers the SDK's compliance dialogs as a consenting adult would,
// through the pointer and typed text: it accepts the privacy terms (or, with
// refuseConsent, refuses them and their confirmation, and then plays nothing), and in the
// real-name form types the name and number of VESKO_TEST_IDENTITY ("NAME,NUMBER") and
// confirms; without that variable, or when the check is refused, it closes the form.
// While the start-up chain is still fetching the online data or asking for consent it
// does not start a level.
// Installed by the game executable's --start-level, --autoplay, --autoplay-shop,
// --autoplay-upgrades and --autoplay-refuse-consent options.

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/MathTypes.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "game/battle/BossManager.h"
#include "game/meta/shop/ShopManager.h"
#include "game/round/GameManager.h"

class AutoPlay : public engine::Behaviour {
    VESKO_TYPE(AutoPlay, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<AutoPlay>& t);

    // Start each level as the start control would (movement on, countdown going).
    bool startLevel = false;
    // Drag toward the collectibles.
    bool play = false;
    // Go shopping from the home overlay before each level (needs play).
    bool visitShop = false;
    // Refuse the privacy terms instead of accepting them.
    bool refuseConsent = false;
    // Buy the upgrades the coins pay for on the home overlay before each level (needs play).
    bool buyUpgrades = false;

    struct Skill {
        float reach = 1;            // share of the drag a perfect player makes
        float reactionSeconds = 0;  // before it turns toward a new goal
        float aimErrorDegrees = 0;  // the most its line is off the goal's
        // "perfect", "casual", "slow"; false for another name.
        static bool Named(const std::string& name, Skill& out);
    };
    Skill skill;
    // Take the rewarded offers (see above).
    bool takeOffers = false;
    // The skill and the upgrade buying of the bot that Install makes.
    static void Configure(const Skill& skill, bool buyUpgrades);
    // Whether the bot that Install makes takes the rewarded offers.
    static void ConfigureOffers(bool takeOffers);

    // Makes the bot appear (once, surviving scene loads) when the "Game" scene first loads.
    static void Install(bool startLevel, bool play, bool visitShop = false, bool refuseConsent = false);

    // The summary line of the last level, empty before one ended.
    const std::string& lastReport() const { return report_; }
    // The outcome line of the last battle, empty before one ended.
    const std::string& lastBattleReport() const { return battleReport_; }
    // The line of the last shop visit, empty before one.
    const std::string& lastShopReport() const { return shopReport_; }

    // The offer whose video is under way, empty when none.
    const std::string& pendingOffer() const { return offer_; }

    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    void OnApplicationQuit() override;

private:
    void BeginLevel(GameManager* level);
    void Steer();
    void Release();
    // The enabled button whose click starts the level, or null.
    engine::Button* StartControl() const;
    // The active, usable button whose click list calls type.method, or null.
    static engine::Button* ControlCalling(const char* type, const char* method);
    // What the bot does on the home overlay before it starts the level; true while a step
    // is under way (the start control waits).
    bool HomeVisit();
    bool UpgradeVisit();
    void Shop(ShopManager* shop);
    void ShopReport(const std::string& line);
    void OnBattleLoaded();
    void BeginBattle(BossManager* battle);
    void Fight(BossManager* battle);
    // A tap: pressed this frame, lifted the next.
    void Tap(engine::GameObject* control);
    static bool ScreenCentre(engine::GameObject* control, engine::Vector2& at);

    engine::Ref<GameManager> level_;
    engine::Ref<engine::GameObject> target_;
    bool pressed_ = false;
    // No second tap on the start control before this time.
    double retapAt_ = 0;
    static constexpr double kTapAnswerSeconds = 0.25;
    engine::Vector2 press_;
    int levelNumber_ = 0;
    int itemsAtStart_ = 0;
    int ammoAtStart_ = 0;
    double startTime_ = 0;
    bool timing_ = false;  // startTime_ is the level's start
    double endTime_ = -1;
    bool reported_ = true;
    std::string report_;

    engine::Ref<BossManager> battle_;
    int battleNumber_ = 0;
    double battleStart_ = 0;
    bool battleReported_ = false;
    bool leaving_ = false;
    bool tapping_ = false;
    engine::Vector2 tapAt_;
    std::string battleReport_;
    int levelsPlayed_ = 0;
    bool upgradesDone_ = false;
    // The skill's reaction and aim: the goal they were drawn for, the drag held until the
    // reaction is over, the angle off the goal's line.
    engine::Ref<engine::GameObject> aimedAt_;
    double turnAt_ = 0;
    float aimOff_ = 0;
    engine::Vector2 heldDir_{0, 0};
    unsigned draws_ = 0;
    int battlesWon_ = 0;
    int battlesLost_ = 0;

    // The shop has been visited from this showing of the home overlay.
    bool shopVisited_ = false;
    enum class ShopStep { Choose, Buy, Leave };
    engine::Ref<ShopManager> shop_;
    ShopStep shopStep_ = ShopStep::Choose;
    int shopPick_ = -1;
    std::string shopReport_;

    // The compliance dialogs: true while one is up or the start-up chain has not yet let
    // the game be played (the level waits).
    bool Compliance();
    // A dialog seen for the first time is read for a moment before it is answered.
    bool Read(engine::GameObject* dialog);
    void RealName(engine::GameObject* form);
    void Type(const std::string& text);
    engine::Ref<engine::GameObject> reading_;
    double readUntil_ = 0;
    enum class FormStep { Name, TypeName, Number, TypeNumber, Confirm, Wait, Close };
    FormStep formStep_ = FormStep::Name;
    double formWaitUntil_ = 0;  // real seconds
    bool refused_ = false;
    double chainWaitStart_ = -1;  // real seconds
    static constexpr double kReadSeconds = 0.6;
    static constexpr double kVerifySeconds = 8;
    // Longer than a dialog's hide animation.
    static constexpr double kClosingSeconds = 1;
    // An advert overlay over the game: watched to its end, or closed once it can be; true
    // while one shows.
    bool Advert();
    // The rewarded offers of the home overlay; true while one is under way.
    bool OfferVisit();
    // Taps `control` for the rewarded offer `name`.
    void TakeOffer(engine::GameObject* control, const std::string& name);
    // The game's answer to the offer's video.
    void OnRewardClose(bool paid);
    std::string offer_;
    double offerSince_ = 0;  // unscaled time of the offer's tap
    static constexpr double kOfferAnswerSeconds = 15;
    bool closingInters_ = false;
    double advertTapAt_ = 0;
    double offerTapAt_ = 0;
    double stepSince_ = -1;  // unscaled time the offer's current step began; -1 not yet
    static constexpr double kOverlayInSeconds = 1;
    static constexpr double kOfferStepSeconds = 3;  // unscaled: the game's clock stands still under an advert
    int rewardCloseListener_ = 0;
    // The offers of one showing of the home overlay, each tried once.
    enum class OfferStep { Choose, CoinsOpen, CoinsGet, SpinOpen, SpinWait, SpinClose, Done };
    OfferStep offerStep_ = OfferStep::Choose;
    unsigned offersTried_ = 0;  // bit per offer kind, this showing
    bool doubledTaken_ = false;

    // The fortune wheel, once per showing of the home overlay after the shop.
    bool WheelVisit();
    enum class WheelStep { Open, Spin, Wait, Close, Done };
    WheelStep wheelStep_ = WheelStep::Open;
    int wheelCoins_ = 0;  // the balance before the spin
    static constexpr int kWheelSpinCoins = 300;
};
