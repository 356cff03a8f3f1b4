/*
 * Plays the game unattended by feeding pointer and text events into the engine's input. Install
 * registers a scene callback that creates one persistent bot when "Game" loads; Update then goes
 * through a fixed order (pending tap, compliance dialogs, adverts, battle, shop, level with its
 * home overlay) and stops at the first that claims the frame. The longer jobs are state machines
 * whose steps and time stamps live in members, since the answer to a tap comes later. A held press
 * is shared through pressed_ and press_, and Tap ends it through Release before pressing
 * elsewhere.
 */
#include "game/bot/AutoPlay.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "engine/ads/AdvertOverlay.h"
#include "engine/ads/AdvertOverlayView.h"
#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Reflect.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "game/battle/AmmoManager.h"
#include "game/battle/FireControl.h"
#include "game/battle/Turret.h"
#include "game/home/UiManager.h"
#include "game/meta/upgrades/PowerUpManager.h"
#include "game/meta/wheel/FortuneWheelManager.h"
#include "game/progress/GameDataManager.h"
#include "game/round/Collectible.h"
#include "game/round/PlayerControl.h"
#include "sdk/SDKEvent.h"
#include "sdk/VKSDKManager.h"
#include "sdk/compliance/PrivacyConfirmPPanel.h"
#include "sdk/compliance/PrivacyDetailPPanel.h"
#include "sdk/compliance/PrivacyPanel.h"
#include "sdk/compliance/RealNamePanel.h"
#include "sdk/compliance/TermsDetailPanel.h"

VESKO_REGISTER(AutoPlay);

namespace {
// Settings held as a singleton of the current Runtime. Configure and ConfigureOffers write them
// and the scene callback copies them into the bot when it creates it, so a change made after that
// does not reach the existing bot.
struct Installed {
    bool done = false;
    AutoPlay::Skill skill;
    bool buyUpgrades = false;
    bool takeOffers = false;
};

// The bot's own draws (its aim), from a fixed sequence: its play is the same on every run.
float Spread(unsigned n) {
    // Mixes n in wrapping 32-bit arithmetic so that neighbouring draws look unrelated. The
    // remainder, 0 to 20000, is then mapped onto the range: 0 gives -1, 10000 gives 0 and 20000
    // gives 1.
    std::uint32_t x = n * 2654435761u + 0x9E3779B9u;
    x ^= x >> 16;
    x *= 0x85EBCA6Bu;
    x ^= x >> 13;
    return static_cast<float>(x % 20001u) / 10000.f - 1.f;  // -1 .. 1
}

// BeginLevel and OnBattleLoaded each take a reading, and their difference is the catch count of
// the level report. Zero without an ammo manager.
int TotalAmmo() {
    AmmoManager* ammo = AmmoManager::instance();
    return ammo ? ammo->GetTotalAmmoCount() : 0;
}

void Feed(engine::InputEvent::Type type, engine::Vector2 at) {
    engine::InputEvent e;
    e.type = type;
    e.position = at;
    engine::Runtime::Current().input().Feed(e);
}

// The steady clock does not step back and does not depend on engine time; a single reading means
// nothing, only the difference between two does.
double WallSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The identity the bot types into the real-name form: VESKO_TEST_IDENTITY as "NAME,NUMBER".
bool TestIdentity(std::string& name, std::string& number) {
    const char* value = std::getenv("VESKO_TEST_IDENTITY");
    if (!value) return false;
    const std::string text = value;
    // Splitting at the last comma lets the name contain commas itself: "A,B,12" gives "A,B" and
    // "12". A missing comma, an empty name or an empty number is refused, and both outputs stay as
    // they were.
    const size_t comma = text.rfind(',');
    if (comma == std::string::npos || comma == 0 || comma + 1 >= text.size()) return false;
    name = text.substr(0, comma);
    number = text.substr(comma + 1);
    return true;
}

// The object of the first live component of type T, if it is showing.
template <class T>
engine::GameObject* Showing() {
    // A panel that reports closed() counts as not showing even while its object is still active,
    // so the bot does not tap a dialog that has been dealt with.
    T* c = engine::FindObjectOfType<T>();
    return c && c->gameObject()->activeInHierarchy() && !c->closed() ? c->gameObject() : nullptr;
}
}  // namespace

void AutoPlay::Reflect(engine::TypeBuilder<AutoPlay>& t) {
    t.Field("startLevel", &AutoPlay::startLevel).Field("play", &AutoPlay::play);
}

// An unknown name returns false and leaves out untouched. "perfect" is the default Skill; "casual"
// and "slow" differ in their first value alone, 0.6 against 0.3.
bool AutoPlay::Skill::Named(const std::string& name, Skill& out) {
    if (name == "perfect") {
        out = Skill{};
    } else if (name == "casual") {
        out = Skill{0.6f, 0.35f, 20.f};
    } else if (name == "slow") {
        out = Skill{0.3f, 0.35f, 20.f};
    } else {
        return false;
    }
    return true;
}

void AutoPlay::Configure(const Skill& skill, bool buyUpgrades) {
    Installed& once = engine::Runtime::Current().Singleton<Installed>();
    once.skill = skill;
    once.buyUpgrades = buyUpgrades;
}

void AutoPlay::ConfigureOffers(bool takeOffers) {
    engine::Runtime::Current().Singleton<Installed>().takeOffers = takeOffers;
}

void AutoPlay::Install(bool startLevel, bool play, bool visitShop, bool refuseConsent) {
    Installed& once = engine::Runtime::Current().Singleton<Installed>();
    // A second call is ignored along with its arguments, so the scene callback is registered once
    // and the first call's choices stand.
    if (once.done) return;
    once.done = true;
    engine::SceneManager::AddSceneLoaded(
        [startLevel, play, visitShop, refuseConsent](engine::Scene scene, engine::LoadSceneMode) {
            // The bot survives scene loads, so a later load of "Game" finds it here and keeps it,
            // with its counters, instead of making a second one.
            AutoPlay* bot = engine::FindObjectOfType<AutoPlay>();
            if (!bot && scene.name == "Game") {
                engine::GameObject* go = engine::GameObject::Create("AutoPlay");
                engine::DontDestroyOnLoad(go);
                bot = go->AddComponent<AutoPlay>();
                bot->startLevel = startLevel;
                bot->play = play;
                bot->visitShop = visitShop;
                bot->refuseConsent = refuseConsent;
                // Read when the bot is created, not when Install ran: Configure may therefore come
                // after Install, as long as "Game" has not loaded yet.
                const Installed& config = engine::Runtime::Current().Singleton<Installed>();
                bot->skill = config.skill;
                bot->buyUpgrades = config.buyUpgrades;
                bot->takeOffers = config.takeOffers;
            }
            if (bot && scene.name == "Attack") bot->OnBattleLoaded();
        });
}

void AutoPlay::Awake() {
    // The listener captures a Ref instead of this, so a call that arrives after the bot is gone
    // finds null and does nothing. The kept handle lets OnDestroy take the listener off.
    engine::Ref<AutoPlay> self(this);
    rewardCloseListener_ = VeskoSDK::SDKEvent::RewardClose().Add([self](bool paid) {
        if (AutoPlay* bot = self.get()) bot->OnRewardClose(paid);
    });
}

void AutoPlay::OnDestroy() {
    if (rewardCloseListener_) VeskoSDK::SDKEvent::RewardClose().Remove(rewardCloseListener_);
}

void AutoPlay::Update() {
    // A tap spans two frames: Tap feeds the press and the next Update feeds the lift at the same
    // spot. The frame ends here so that no other event of the bot follows the lift at once.
    if (tapping_) {
        Feed(engine::InputEvent::Type::PointerUp, tapAt_);
        tapping_ = false;
        return;
    }
    // While a dialog or an advert claims the frame, nothing below runs, the level and battle
    // bookkeeping included. A new level is then taken up by BeginLevel once the way is clear.
    if (play && Compliance()) return;
    if (play && Advert()) return;
    if (BossManager* battle = engine::FindObjectOfType<BossManager>()) {
        // A controller other than the remembered one means a new battle, so its bookkeeping is
        // reset once. This also happens for a bot that does not play.
        if (battle != battle_.get()) BeginBattle(battle);
        if (play) Fight(battle);
        return;
    }
    if (ShopManager* shop = engine::FindObjectOfType<ShopManager>()) {
        if (play) Shop(shop);
        return;
    }
    GameManager* level = GameManager::instance();
    // A different manager instance is the sign of a newly loaded level, and BeginLevel runs once
    // for it.
    if (level && level != level_.get()) BeginLevel(level);
    if (!level) return;
    // Keeps the first moment the end was seen, so the report leaves out the time until the battle
    // loads. A negative endTime_ means the level has not ended.
    if (level->isGameEnd && endTime_ < 0) endTime_ = engine::Time::time();
    if (level->iSGameStarted && !timing_) {
        // The level's time runs from its start, not from the visits to the home overlay.
        timing_ = true;
        startTime_ = engine::Time::time();
    }
    // A running level winds the home overlay's progress back, so that the offers, the shop, the
    // wheel and the upgrades are open again at the next overlay.
    if (level->iSGameStarted) {
        offerStep_ = OfferStep::Choose;
        offersTried_ = 0;
        stepSince_ = -1;
        shopVisited_ = false;
        wheelStep_ = WheelStep::Open;
        upgradesDone_ = false;
    }
    if (play && !level->iSGameStarted) {
        // The start control must wait until the home visit has nothing left to do, since starting
        // the level ends the overlay's turn.
        if (HomeVisit()) return;
        // The click reaches the overlay only when the event system next runs, which may
        // come after this behaviour in the frame: a tap is given time to be answered
        // before it is repeated.
        engine::Button* start = StartControl();
        if (start && engine::Time::time() >= retapAt_) {
            Tap(start->gameObject());
            retapAt_ = engine::Time::time() + kTapAnswerSeconds;
        }
        return;
    }
    if (play && level->iSGameStarted && !level->isGameEnd) Steer();
}

// Takes the readings that the level report is later measured against, and starts the level
// directly if the bot was asked to start levels but will not tap the start control.
void AutoPlay::BeginLevel(GameManager* level) {
    level_ = engine::Ref<GameManager>(level);
    Release();
    retapAt_ = 0;
    // A bot that plays taps the overlay's start control itself (see Update).
    if (startLevel && !(play && StartControl())) {
        if (UiManager* ui = UiManager::instane()) {
            ui->StartGame();
        } else {
            // No overlay: what the start control does, movement on and the level started.
            PlayerControl::isMove() = true;
            level->iSGameStarted = true;
            if (auto* player = engine::FindObjectOfType<PlayerControl>()) player->GetOriginalScale();
        }
    }
    GameDataManager* store = GameDataManager::instance();
    // The reported number is the stored level plus one: a stored 4 is reported as level 5, and
    // without a store it is 1.
    levelNumber_ = (store ? store->currentLevel : 0) + 1;
    itemsAtStart_ = static_cast<int>(engine::GameObject::FindGameObjectsWithTag("weapons").size());
    ammoAtStart_ = TotalAmmo();
    startTime_ = engine::Time::time();
    // True if the level was started just above; otherwise Update sets the start time again when
    // the level really starts.
    timing_ = level->iSGameStarted;
    endTime_ = -1;
    reported_ = false;
}

// Called once a frame during play. It settles on a goal item, turns the way to it into a screen
// direction, bends that by the skill's delay and error, and then drags from the middle of the
// screen. The press has a frame of its own before the first move.
void AutoPlay::Steer() {
    engine::Camera* cam = engine::Camera::main();
    auto* player = engine::FindObjectOfType<PlayerControl>();
    if (!cam || !player) return;
    const float w = static_cast<float>(engine::Screen::width());
    const float h = static_cast<float>(engine::Screen::height());
    engine::Vector3 me = player->transform()->position();

    // The nearest item on screen; when none is in view, the nearest one remembered. A
    // person sticks to the item they went for until it drops or a much closer one turns
    // up, instead of wavering between two at the same distance.
    auto usable = [](engine::GameObject* go) {
        // An item that is falling or collected is no new goal. A tagged object without a
        // Collectible still counts as one.
        auto* item = go ? go->GetComponent<Collectible>() : nullptr;
        return go && !(item && (item->isFalling || item->collected()));
    };
    auto distance = [&me](engine::GameObject* go) {
        engine::Vector3 p = go->transform()->position();
        // Distance on the ground plane; a difference in height is left out.
        return std::hypot(p.x - me.x, p.z - me.z);
    };
    engine::GameObject* seen = nullptr;
    engine::GameObject* any = nullptr;
    float bestSeen = std::numeric_limits<float>::max(), bestAny = bestSeen;
    for (engine::GameObject* go : engine::GameObject::FindGameObjectsWithTag("weapons")) {
        if (!usable(go)) continue;
        float d = distance(go);
        engine::Vector3 s = cam->WorldToScreenPoint(go->transform()->position());
        // A positive z means the point lies in front of the camera. Without that test a point
        // behind it could land inside the screen bounds.
        bool visible = s.z > 0 && s.x >= 0 && s.x <= w && s.y >= 0 && s.y <= h;
        if (visible && d < bestSeen) {
            bestSeen = d;
            seen = go;
        }
        if (d < bestAny) {
            bestAny = d;
            any = go;
        }
    }
    // With no usable item left the candidate is null, and the current goal is then either kept or
    // dropped with nothing in its place.
    engine::GameObject* candidate = seen ? seen : any;
    float candidateDistance = seen ? bestSeen : bestAny;
    engine::GameObject* current = target_.get();
    // The item being swallowed stays the goal until it is gone: leaving it at the rim
    // would let it climb back out.
    const float hole = 0.8f * player->transform()->localScale().x;
    // With a player scale of 2, hole is 1.6: a falling or collected goal is kept while it is more
    // than 0.72 from the player's centre and let go once it is nearer. A dying object is let go at
    // any distance.
    bool keep = current && !current->dying() && (usable(current) || distance(current) > 0.45f * hole);
    // A switch needs a candidate at less than half the distance: with the goal 4 away, one at 2.5
    // is passed over and one at 1.9 taken. A goal already falling is not given up this way.
    if (keep && usable(current) && candidate && candidateDistance < 0.5f * distance(current)) keep = false;
    if (!keep) {
        current = candidate;
        target_ = engine::Ref<engine::GameObject>(current);
    }
    if (!current) return;
    engine::Vector3 best = current->transform()->position();
    float gap = distance(current);
    engine::Vector3 from = cam->WorldToScreenPoint(me);
    // Aim at a point a short way toward the item: an item far off screen (or behind the
    // camera) would project to a meaningless spot, a point next to the player never does.
    engine::Vector3 toward{best.x - me.x, 0, best.z - me.z};
    float span = toward.magnitude();
    // On top of the item there is no direction to normalise, and the division below would blow up.
    // Nothing is fed in that case, so a drag stays where it was.
    if (span < 1e-4f) return;
    // The projected point is at most one unit from the player: an item 5 units away is scaled by
    // 1/5, one 0.4 away is used as it is.
    engine::Vector3 to = cam->WorldToScreenPoint(me + toward * (std::min(span, 1.f) / span));
    engine::Vector2 dir{to.x - from.x, to.y - from.y};
    float len = dir.magnitude();
    if (len < 1e-3f) return;
    dir = dir / len;
    // A person takes a moment to turn toward a new goal, and then heads a little off it.
    const double now = engine::Time::time();
    // The error is drawn once per goal, so the heading stays steadily off instead of trembling
    // from frame to frame. With aimErrorDegrees 20 and a draw of 0.5 it is 10 degrees, about 0.175
    // radians.
    if (aimedAt_.get() != current) {
        aimedAt_ = engine::Ref<engine::GameObject>(current);
        turnAt_ = now + skill.reactionSeconds;
        aimOff_ = skill.aimErrorDegrees * Spread(++draws_) * 3.14159265f / 180.f;
    }
    // During the reaction time the drag keeps its former direction, if there is one. heldDir_ is a
    // unit vector once set, so 0.5 tells it from a zero vector; without one the bot turns at once.
    if (now < turnAt_ && pressed_ && heldDir_.magnitude() > 0.5f) {
        dir = heldDir_;
    } else {
        const float c = std::cos(aimOff_), s = std::sin(aimOff_);
        // A plain rotation, which keeps the length at one, so the drag length below depends on
        // limit and reach alone.
        dir = {dir.x * c - dir.y * s, dir.x * s + dir.y * c};
        heldDir_ = dir;
    }

    engine::Vector2 centre{w * 0.5f, h * 0.5f};
    if (!pressed_) {
        // A drag starts with a press of its own: a button still held from a tap would
        // move the player's anchor instead of setting it.
        if (engine::Input::GetMouseButton(0)) {
            engine::Vector3 at = engine::Input::mousePosition();
            Feed(engine::InputEvent::Type::PointerUp, {at.x, at.y});
            return;
        }
        // Later moves are measured from press_, and Release lifts there as well.
        press_ = centre;
        Feed(engine::InputEvent::Type::PointerDown, press_);
        pressed_ = true;
        return;
    }
    // Full reach while far, easing off near the item so as not to overshoot it.
    float limit = player->screenPositionFollowThreshold * h;
    // With hole 1.6 the divisor is 2.4: a gap of 1.2 gives 0.5, a gap of 0.4 is raised to 0.35 and
    // a gap of 5 is cut to 0.95. The skill scales the result, so a reach of 0.6 turns 0.95 into
    // 0.57.
    float reach = std::clamp(gap / (1.5f * hole), 0.35f, 0.95f) * skill.reach;
    Feed(engine::InputEvent::Type::PointerMove, press_ + dir * (limit * reach));
}

// Does nothing when no press is held, so callers need not check. The lift is fed at press_,
// wherever the drag had moved to.
void AutoPlay::Release() {
    if (!pressed_) return;
    Feed(engine::InputEvent::Type::PointerUp, press_);
    pressed_ = false;
}

engine::Button* AutoPlay::StartControl() const {
    return ControlCalling("UiManager", "StartGame");
}

// Finds a button by what it calls, not by its object's name: the first one that is active,
// interactable and has a persistent call with this type and method. Null means no such control can
// be tapped now, which callers also read as "its panel is not open".
engine::Button* AutoPlay::ControlCalling(const char* type, const char* method) {
    for (engine::Button* b : engine::FindObjectsOfType<engine::Button>()) {
        if (!b->gameObject()->activeInHierarchy() || !b->IsInteractable()) continue;
        for (const engine::PersistentCall& call : b->onClick.persistentCalls())
            if (call.typeName == type && call.methodName == method) return b;
    }
    return nullptr;
}

// Taps at most one upgrade per call and returns true while an answer is awaited or a tap was made.
// False means that nothing can be bought, and HomeVisit then closes this step until the next level
// has run.
bool AutoPlay::UpgradeVisit() {
    auto* powerUps = engine::FindObjectOfType<PowerUpManager>();
    GameDataManager* store = GameDataManager::instance();
    if (!powerUps || !store) return false;
    // key and costs refer into the PowerUpManager, so a Row must not outlive this call.
    struct Row {
        const char* name;
        const std::string& key;
        const std::vector<int>& costs;
        engine::Button* button;
    };
    // The rows' buttons get their listeners when the overlay sets them up, so they are
    // found through the rows, not through a click list.
    const Row rows[] = {
        {"size", powerUps->lvl_power_scale, powerUps->power_scale_amt, powerUps->power_scale.button.get()},
        {"time", powerUps->lvl_power_time, powerUps->power_time_amt, powerUps->power_time.button.get()},
        {"speed", powerUps->lvl_power_speed, powerUps->power_speed_amt, powerUps->power_speed.button.get()},
    };
    if (engine::Time::time() < retapAt_) return true;  // the last tap's answer first
    const Row* cheapest = nullptr;
    int cheapestCost = 0;
    for (const Row& row : rows) {
        const int level = engine::PlayerPrefs::GetInt(row.key, 0);
        // costs[level] is the price of the next step, and the last entry is not bought: with 5
        // costs, levels 0 to 3 can be raised and 4 is the top.
        if (level < 0 || level + 1 >= static_cast<int>(row.costs.size())) continue;
        const int cost = row.costs[static_cast<size_t>(level)];
        engine::Button* b = row.button;
        if (cost > store->coins || !b || !b->IsInteractable() || !b->gameObject()->activeInHierarchy())
            continue;
        // The strict comparison keeps the earlier row at equal cost: size before time before
        // speed.
        if (!cheapest || cost < cheapestCost) {
            cheapest = &row;
            cheapestCost = cost;
        }
    }
    if (!cheapest) return false;
    // The tap has not been answered when the line is logged, so its level and coins are worked out
    // from the state before it: level 2 at a cost of 100 with 250 coins is logged as level 3,
    // coins 150.
    const int level = engine::PlayerPrefs::GetInt(cheapest->key, 0);
    Tap(cheapest->button->gameObject());
    retapAt_ = engine::Time::time() + kTapAnswerSeconds;
    ShopReport("autoplay: upgrade " + std::string(cheapest->name) + " to level " + std::to_string(level + 1) +
               " for " + std::to_string(cheapestCost) + ", coins " +
               std::to_string(store->coins - cheapestCost));
    return true;
}

// True means the overlay still has business for the bot and the level must not be started yet;
// false lets Update tap the start control.
bool AutoPlay::HomeVisit() {
    // The home overlay's steps, in order; each taps its control and lets the scene it
    // opens (or the overlay's answer) bring the bot back here.
    if (buyUpgrades && !upgradesDone_) {
        if (UpgradeVisit()) return true;
        upgradesDone_ = true;
    }
    if (visitShop && !shopVisited_) {
        engine::Button* entrance = ControlCalling("MenuManager", "OnShopButtonClicked");
        // shopVisited_ is set on arrival, in Shop, not here, so a tap that went astray is
        // repeated. Without an entrance the visit goes on to the next step.
        if (entrance) {
            if (engine::Time::time() >= retapAt_) {
                Tap(entrance->gameObject());
                retapAt_ = engine::Time::time() + kTapAnswerSeconds;
            }
            return true;
        }
    }
    // The paid spin goes before the offers, because OfferVisit takes the free spin when the coins
    // are below the price of a paid one.
    if (visitShop && wheelStep_ != WheelStep::Done && WheelVisit()) return true;
    return takeOffers && OfferVisit();
}

// Returns true while an advert is up, which holds back everything after it in Update. Its waits
// use unscaled time, so they run on even if the game's time is stopped.
bool AutoPlay::Advert() {
    engine::AdvertOverlay* overlays = engine::Runtime::Current().FindSingleton<engine::AdvertOverlay>();
    engine::AdvertOverlayView* advert = overlays ? overlays->current() : nullptr;
    if (!advert) {
        // Logged in the first frame without the advert, so the line tells that it has gone and not
        // merely that its close button was tapped.
        if (closingInters_) {
            closingInters_ = false;
            engine::Runtime::Current().log().Print("autoplay: interstitial closed");
        }
        return false;
    }
    // Ends a held drag or fire press, which would otherwise go on underneath the advert.
    Release();
    const double now = engine::Time::unscaledTime();
    // A rewarded video is watched to its end; an interstitial closed as soon as it can be.
    const bool closeNow = advert->rewarded() ? advert->finished() : advert->closeShown();
    if (closeNow && now >= advertTapAt_) {
        if (engine::GameObject* close = advert->closeButton.get()) Tap(close);
        closingInters_ = !advert->rewarded();
        advertTapAt_ = now + kTapAnswerSeconds;
    }
    return true;
}

// A non-empty offer_ marks a video whose answer is awaited. It holds OfferVisit, and the way out
// of a finished battle, until OnRewardClose clears it or kOfferAnswerSeconds have passed.
void AutoPlay::TakeOffer(engine::GameObject* control, const std::string& name) {
    Tap(control);
    offer_ = name;
    offerSince_ = engine::Time::unscaledTime();
}

// Ends the wait whether the video paid or not. A close without a pending offer is not the bot's
// and is ignored.
void AutoPlay::OnRewardClose(bool paid) {
    if (offer_.empty()) return;
    if (paid) engine::Runtime::Current().log().Print("autoplay: rewarded video for " + offer_ + " paid");
    offer_.clear();
}

// One step per call, true while the overlay is still needed. Choose leads to CoinsOpen and
// CoinsGet, or to SpinOpen, SpinWait and SpinClose, and both ways return to Choose. Done lasts
// until a running level resets the steps in Update.
bool AutoPlay::OfferVisit() {
    const double now = engine::Time::unscaledTime();
    if (!offer_.empty()) {
        // The video's answer first; one that never comes (the loading panel's time-out) is
        // given up.
        if (now - offerSince_ < kOfferAnswerSeconds) return true;
        offer_.clear();
    }
    if (now < offerTapAt_) return true;
    GameDataManager* store = GameDataManager::instance();
    auto* wheel = engine::FindObjectOfType<FortuneWheelManager>();
    switch (offerStep_) {
        case OfferStep::Choose: {
            // The overlay's parts slide in as it shows.
            if (stepSince_ < 0) stepSince_ = now;
            if (now - stepSince_ < kOverlayInSeconds) return true;
            auto* powerUps = engine::FindObjectOfType<PowerUpManager>();
            // Each offer once per showing of the overlay: a free upgrade, then a free spin
            // (while a paid one is beyond the coins), then the coin offer.
            for (int kind : {0, 2, 1}) {
                // offersTried_ has one bit per kind: after the upgrade (bit 0) and the spin (bit
                // 2) it is 5. The bit is set before the attempt, so an offer that is not available
                // now is skipped for this showing and Choose comes to an end.
                if (offersTried_ & (1 << kind)) continue;
                offersTried_ |= 1 << kind;
                if (kind == 0 && powerUps) {
                    PowerUpButtons* rows[] = {&powerUps->power_scale, &powerUps->power_time,
                                              &powerUps->power_speed};
                    const std::vector<int>* costs[] = {&powerUps->power_scale_amt, &powerUps->power_time_amt,
                                                       &powerUps->power_speed_amt};
                    const std::string* keys[] = {&powerUps->lvl_power_scale, &powerUps->lvl_power_time,
                                                 &powerUps->lvl_power_speed};
                    // Takes the first row that shows its free upgrade, has a level left and can be
                    // tapped. Bit 0 is already set, so the other rows get no turn in this showing.
                    for (int r = 0; r < 3; ++r) {
                        engine::Button* b = rows[r]->button.get();
                        const int level = engine::PlayerPrefs::GetInt(*keys[r], 0);
                        if (!rows[r]->isShowUpgrade || level + 1 >= static_cast<int>(costs[r]->size()) ||
                            !b || !b->IsInteractable() || !b->gameObject()->activeInHierarchy())
                            continue;
                        TakeOffer(b->gameObject(), "free upgrade");
                        return true;
                    }
                }
                if (kind == 1) {
                    engine::GameObject* entrance = engine::GameObject::Find("CoinsOffer");
                    if (entrance && entrance->activeInHierarchy()) {
                        Tap(entrance);
                        offerStep_ = OfferStep::CoinsOpen;
                        stepSince_ = now;
                        offerTapAt_ = now + kTapAnswerSeconds;
                        return true;
                    }
                }
                if (kind == 2 && store && store->GetCoins() < kWheelSpinCoins) {
                    engine::GameObject* entrance = engine::GameObject::Find("FortuneWheelButton");
                    if (entrance && entrance->activeInHierarchy()) {
                        Tap(entrance);
                        offerStep_ = OfferStep::SpinOpen;
                        stepSince_ = now;
                        offerTapAt_ = now + kTapAnswerSeconds;
                        return true;
                    }
                }
            }
            offerStep_ = OfferStep::Done;
            return false;
        }
        case OfferStep::CoinsOpen:
            // The button can be found once the panel is open, which is how this step knows that
            // the tap on the entrance was taken.
            if (engine::Button* get = ControlCalling("MenuManager", "GetCoinsButton")) {
                TakeOffer(get->gameObject(), "coin offer");
                offerStep_ = OfferStep::CoinsGet;
                return true;
            }
            // The overlay's parts slide in as it shows: a tap that came too early is made again.
            if (now - stepSince_ > kOfferStepSeconds) {
                // Giving up cannot loop: this offer's bit is already set, so Choose goes on to the
                // next kind.
                offerStep_ = OfferStep::Choose;
                return true;
            }
            if (engine::GameObject* entrance = engine::GameObject::Find("CoinsOffer")) Tap(entrance);
            offerTapAt_ = now + 2 * kTapAnswerSeconds;
            return true;
        // Reached once offer_ is empty, so the video has been answered or given up by now.
        case OfferStep::CoinsGet:
            // Paid, the panel closes itself; otherwise it is closed here.
            if (engine::GameObject* close = engine::GameObject::Find("CoinsPanel/Card/Close");
                close && close->activeInHierarchy()) {
                Tap(close);
                offerTapAt_ = now + kTapAnswerSeconds;
                return true;
            }
            offerStep_ = OfferStep::Choose;
            return true;
        case OfferStep::SpinOpen:
            if (wheel && wheel->TurnButton.get() && !wheel->busy()) {
                TakeOffer(wheel->TurnButton->gameObject(), "free spin");
                offerStep_ = OfferStep::SpinWait;
                return true;
            }
            if (!wheel && now - stepSince_ > kOfferStepSeconds) {
                offerStep_ = OfferStep::Choose;
                return true;
            }
            // The entrance is tapped again just while the panel is missing. A wheel that is busy
            // or has no turn button is simply looked at again after the wait.
            if (!wheel)
                if (engine::GameObject* entrance = engine::GameObject::Find("FortuneWheelButton"))
                    Tap(entrance);
            offerTapAt_ = now + 2 * kTapAnswerSeconds;
            return true;
        case OfferStep::SpinWait:
            // The video's end clears offer_, but the spin it paid for may still be turning; the
            // panel is left open until it stops.
            if (wheel && wheel->busy()) return true;
            offerStep_ = OfferStep::SpinClose;
            [[fallthrough]];
        case OfferStep::SpinClose:
            // The wheel is gone from the scene once its panel has closed, so the close button is
            // tapped again until then.
            if (!wheel) {
                offerStep_ = OfferStep::Choose;
                return true;
            }
            if (engine::GameObject* close =
                    engine::GameObject::Find("FortuneWheelPanel/Board/CloseFortuneWheelWindowButton"))
                Tap(close);
            offerTapAt_ = now + kTapAnswerSeconds;
            return true;
        case OfferStep::Done:
            return false;
    }
    return false;
}

// Makes one paid spin per showing of the overlay and returns true until that is over. Steps
// advance on what the wheel and its panel show, not on the taps, so a lost tap is repeated.
bool AutoPlay::WheelVisit() {
    const double now = engine::Time::time();
    GameDataManager* store = GameDataManager::instance();
    auto* wheel = engine::FindObjectOfType<FortuneWheelManager>();  // only while its panel is up
    if (!store) return false;
    if (wheelStep_ == WheelStep::Open) {
        if (wheel) {
            wheelStep_ = WheelStep::Spin;
            // The balance before the spin; the prize is worked out from it after the wheel stops.
            wheelCoins_ = store->GetCoins();
        } else if (store->GetCoins() < kWheelSpinCoins) {
            wheelStep_ = WheelStep::Done;
            return false;
        } else {
            engine::GameObject* entrance = engine::GameObject::Find("FortuneWheelButton");
            if (!entrance) {
                wheelStep_ = WheelStep::Done;
                return false;
            }
            if (now >= retapAt_) {
                Tap(entrance);
                retapAt_ = now + kTapAnswerSeconds;
            }
            return true;
        }
    }
    // After the close tap this is the expected way to Done.
    if (!wheel) {  // the panel went away under the bot
        wheelStep_ = WheelStep::Done;
        return false;
    }
    if (wheelStep_ == WheelStep::Spin) {
        // A busy wheel proves that the tap was taken; until then the turn button is tapped again
        // at intervals.
        if (wheel->busy()) {
            wheelStep_ = WheelStep::Wait;
            ShopReport("autoplay: wheel turning for " + std::to_string(wheel->TurnCost) + ", prize " +
                       std::to_string(wheel->spinPrize()));
        } else if (now >= retapAt_) {
            if (engine::Button* spin = wheel->TurnButton.get()) Tap(spin->gameObject());
            retapAt_ = now + kTapAnswerSeconds;
        }
        return true;
    }
    if (wheelStep_ == WheelStep::Wait) {
        if (wheel->busy()) return true;
        // The prize is what the balance holds beyond the starting coins less the price. With 500
        // at the start, a TurnCost of 300 and 450 now, it is 450 - (500 - 300) = 250.
        const int prize = store->GetCoins() - (wheelCoins_ - wheel->TurnCost);
        ShopReport("autoplay: wheel spun for " + std::to_string(wheel->TurnCost) + ", prize " +
                   std::to_string(prize) + ", coins " + std::to_string(store->GetCoins()));
        wheelStep_ = WheelStep::Close;
    }
    // Close: tapped until the panel is gone.
    if (now >= retapAt_) {
        if (engine::GameObject* close =
                engine::GameObject::Find("FortuneWheelPanel/Board/CloseFortuneWheelWindowButton"))
            Tap(close);
        retapAt_ = now + kTapAnswerSeconds;
    }
    return true;
}

// shopReport_ holds the latest line alone; the upgrades and the wheel report through here too and
// replace it.
void AutoPlay::ShopReport(const std::string& line) {
    shopReport_ = line;
    engine::Runtime::Current().log().Print(line);
}

// Buys the cheapest locked character within the balance, if there is one, and goes home. After the
// first frame it acts once per kTapAnswerSeconds, so an answer has time to show before the next
// decision.
void AutoPlay::Shop(ShopManager* shop) {
    const double now = engine::Time::time();
    // First frame in this shop: the steps start afresh, and shopVisited_ keeps HomeVisit from
    // sending the bot straight back.
    if (shop != shop_.get()) {
        shop_ = engine::Ref<ShopManager>(shop);
        shopVisited_ = true;
        shopStep_ = ShopStep::Choose;
        shopPick_ = -1;
        Release();
        // The entries are made and laid out during the shop's first frame.
        retapAt_ = now + kTapAnswerSeconds;
        return;
    }
    if (now < retapAt_) return;
    retapAt_ = now + kTapAnswerSeconds;
    auto& characters = shop->characters;
    if (shopStep_ == ShopStep::Choose) {
        for (size_t i = 0; i < characters.size(); ++i) {
            const Character& c = characters[i];
            if (c.isUnlocked || c.unlockCost > shop->Balance()) continue;
            // At equal cost the earlier character stays the pick. A pick of -1 after the loop
            // means that nothing is both locked and affordable.
            if (shopPick_ < 0 || c.unlockCost < characters[static_cast<size_t>(shopPick_)].unlockCost)
                shopPick_ = static_cast<int>(i);
        }
        if (shopPick_ < 0) {
            ShopReport("autoplay: shop nothing affordable, coins " + std::to_string(shop->Balance()));
            shopStep_ = ShopStep::Leave;
        } else {
            shopStep_ = ShopStep::Buy;
        }
    }
    if (shopStep_ == ShopStep::Buy) {
        // Entries are matched by address below, so this must refer to the element of
        // shop->characters itself; a copy would match no button.
        const Character& wanted = characters[static_cast<size_t>(shopPick_)];
        // The character's own flag confirms the purchase, so the balance reported here is the one
        // after paying.
        if (wanted.isUnlocked) {
            ShopReport("autoplay: shop bought " + wanted.name + " for " + std::to_string(wanted.unlockCost) +
                       ", coins " + std::to_string(shop->Balance()));
            shopStep_ = ShopStep::Leave;
            return;
        }
        // The entry is tapped again until the shop answers: a tap may land before the
        // event system has seen the press.
        for (CharacterButton* entry : engine::FindObjectsOfType<CharacterButton>())
            if (entry->character() == &wanted) Tap(entry->gameObject());
        return;
    }
    // Repeated at intervals until the scene changes and the shop is no longer found.
    if (engine::Button* back = ControlCalling("ShopManager", "GoToHome")) Tap(back->gameObject());
}

// Called by the scene callback, not by Update. It closes the level's account once; BeginLevel
// opens the next by clearing reported_.
void AutoPlay::OnBattleLoaded() {
    Release();
    if (reported_) return;
    reported_ = true;
    // Without a seen end, the load of the battle counts as the end.
    double end = endTime_ >= 0 ? endTime_ : engine::Time::time();
    char line[160];
    // The catch is the gain in rounds since BeginLevel: 10 rounds then and 37 now are reported as
    // 27 caught, so rounds carried in do not count.
    std::snprintf(line, sizeof line, "autoplay: level %d caught %d of %d items in %.2f s", levelNumber_,
                  TotalAmmo() - ammoAtStart_, itemsAtStart_, end - startTime_);
    report_ = line;
    ++levelsPlayed_;
    engine::Runtime::Current().log().Print(line);
}

void AutoPlay::OnApplicationQuit() {
    if (!play) return;
    int coins = 0;
    // Without a store the summary shows 0 coins.
    if (GameDataManager* store = GameDataManager::instance()) coins = store->coins;
    char line[200];
    std::snprintf(line, sizeof line,
                  "autoplay: played %d levels, battles %d won and %d lost, coins %d, %.1f s", levelsPlayed_,
                  battlesWon_, battlesLost_, coins, engine::Time::unscaledTime());
    engine::Runtime::Current().log().Print(line);
}

void AutoPlay::BeginBattle(BossManager* battle) {
    battle_ = engine::Ref<BossManager>(battle);
    GameDataManager* store = GameDataManager::instance();
    // Taken at the start because the win advances the stored level before Fight writes its report.
    battleNumber_ = (store ? store->currentLevel : 0) + 1;
    battleStart_ = engine::Time::time();
    battleReported_ = false;
    leaving_ = false;
    doubledTaken_ = false;
}

// False, with at untouched, for a null or inactive control or one without a RectTransform.
bool AutoPlay::ScreenCentre(engine::GameObject* control, engine::Vector2& at) {
    auto* rect = control ? control->GetComponent<engine::RectTransform>() : nullptr;
    if (!rect || !control->activeInHierarchy()) return false;
    engine::Vector3 corners[4];
    rect->GetWorldCorners(corners);
    // Corners 0 and 2 lie opposite each other, so their mean is the centre: (100, 40) and (300,
    // 100) give (200, 70). The corners are used as screen positions without a camera projection.
    at = {(corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f};
    return true;
}

// Feeds the press alone and leaves the lift to the next Update. A null or hidden control feeds
// nothing, so callers may pass the result of a failed search. A press already held is lifted
// first, to keep the two from overlapping.
void AutoPlay::Tap(engine::GameObject* control) {
    engine::Vector2 at;
    if (!ScreenCentre(control, at)) return;
    Release();
    Feed(engine::InputEvent::Type::PointerDown, at);
    tapAt_ = at;
    tapping_ = true;
}

// During the battle it keeps the fire control held and changes ammunition when the selected type
// is empty. Once isGameOver is set it reports the outcome one time and then looks for the way out,
// frame by frame.
void AutoPlay::Fight(BossManager* battle) {
    if (!battle->isGameOver) {
        AmmoManager* ammo = AmmoManager::instance();
        auto* turret = engine::FindObjectOfType<Turret>();
        // With no rounds of any type there is nothing to fire, so the control is let go and the
        // bot waits for the outcome.
        if (!ammo || !turret || ammo->GetTotalAmmoCount() == 0) {
            Release();
            return;
        }
        // The selected type ran dry: tap the button of the next type that has rounds.
        const auto& buttons = battle->ammoButton;
        const int selected = turret->currentProjectileIndex;
        // An index outside the button list counts as dry too, which also guards the lookup after
        // it.
        const bool dry = selected < 0 || selected >= static_cast<int>(buttons.size()) ||
                         ammo->GetAmmo(buttons[static_cast<size_t>(selected)].weaponName) == 0;
        if (dry) {
            for (const AmmoButtons& b : buttons)
                if (ammo->GetAmmo(b.weaponName) > 0) {
                    // Tap lifts the fire press, so firing resumes in a later frame, when the
                    // selected type has rounds and pressed_ is false.
                    Tap(b.AmmoButton.get());
                    return;
                }
            return;
        }
        // One press is held across frames; the turret times its shots itself.
        if (!pressed_) {
            auto* fire = engine::FindObjectOfType<FireControl>();
            if (!fire || !ScreenCentre(fire->gameObject(), press_)) return;
            Feed(engine::InputEvent::Type::PointerDown, press_);
            pressed_ = true;
        }
        return;
    }
    Release();
    engine::GameObject* won = battle->GameWin.get();
    // The outcome is read from the win panel, which must be active by the first frame with
    // isGameOver set, or the battle is reported as lost.
    const bool win = won && won->activeSelf();
    if (!battleReported_) {
        battleReported_ = true;
        char line[160];
        std::snprintf(line, sizeof line, "autoplay: battle %d %s in %.2f s, reward %d", battleNumber_,
                      win ? "won" : "lost", engine::Time::time() - battleStart_,
                      win ? battle->healthPoints : 0);
        battleReport_ = line;
        ++(win ? battlesWon_ : battlesLost_);
        engine::Runtime::Current().log().Print(line);
    }
    if (leaving_) return;
    // A won battle's doubled reward is taken once; its video's answer goes on to the next
    // level itself, and only one that fails (or never comes) leaves it to "next level".
    if (win && battle->rewardShown() && takeOffers && !doubledTaken_) {
        engine::Button* doubled = battle->RewardButton.get();
        if (doubled && doubled->IsInteractable() && doubled->gameObject()->activeInHierarchy()) {
            doubledTaken_ = true;
            TakeOffer(doubled->gameObject(), "doubled reward");
            return;
        }
    }
    if (!offer_.empty() && engine::Time::unscaledTime() - offerSince_ < kOfferAnswerSeconds) return;
    offer_.clear();
    // After a win, once the count-up has shown the reward; after a loss, once the way back is shown.
    engine::GameObject* onward = nullptr;
    if (win && battle->rewardShown())
        onward = engine::GameObject::Find("NextLevel");
    else if (!win)
        onward = engine::GameObject::Find("Retry");
    // The control is not there yet, so the search is made again in the next frame.
    if (!onward) return;
    Tap(onward);
    // One tap is made per battle; BeginBattle clears the flag for the next.
    leaving_ = true;
}

// Gives a dialog its reading time: the first sight of it starts the wait and sets the identity
// form to its first step. Callers move readUntil_ on after a tap, so the same test also holds them
// back while the dialog closes.
bool AutoPlay::Read(engine::GameObject* dialog) {
    if (reading_.get() != dialog) {
        reading_ = engine::Ref<engine::GameObject>(dialog);
        readUntil_ = engine::Time::unscaledTime() + kReadSeconds;
        formStep_ = FormStep::Name;
    }
    return engine::Time::unscaledTime() >= readUntil_;
}

// Deals with the first dialog showing, in the order reader, confirmation, consent, identity form,
// and returns true as long as play must wait.
bool AutoPlay::Compliance() {
    // A refusal ends the bot's play: nothing here clears refused_. The lift of the last tap still
    // goes out, because Update feeds it before calling this.
    if (refused_) return true;
    using namespace VeskoSDK;
    // A reader left open (none is opened by the bot) is closed first.
    for (engine::GameObject* reader : {Showing<PrivacyDetailPPanel>(), Showing<TermsDetailPanel>()}) {
        if (!reader) continue;
        if (Read(reader)) {
            if (engine::Transform* ok = reader->transform()->Find("OKBtn")) Tap(ok->gameObject());
            // A second tap during the hide animation would start it again.
            readUntil_ = engine::Time::unscaledTime() + kClosingSeconds;
        }
        return true;
    }
    if (engine::GameObject* confirm = Showing<PrivacyConfirmPPanel>()) {
        if (Read(confirm)) {
            engine::Transform* button = confirm->transform()->Find(refuseConsent ? "CancelBtn" : "OKBtn");
            if (button) Tap(button->gameObject());
            if (refuseConsent) {
                std::printf("autoplay: privacy terms refused\n");
                // Flushed so that the line is out even if the process ends next.
                std::fflush(stdout);
                refused_ = true;
            }
            readUntil_ = engine::Time::unscaledTime() + kClosingSeconds;
        }
        return true;
    }
    if (engine::GameObject* consent = Showing<PrivacyPanel>()) {
        if (Read(consent)) {
            // Refusing takes two steps: cancelling here does not count yet, and refused_ is set by
            // the cancel in the confirmation dialog.
            if (engine::Transform* button = consent->transform()->Find(refuseConsent ? "CancelBtn" : "OKBtn"))
                Tap(button->gameObject());
            readUntil_ = engine::Time::unscaledTime() + kClosingSeconds;
        }
        return true;
    }
    if (engine::GameObject* form = Showing<RealNamePanel>()) {
        if (Read(form)) RealName(form);
        return true;
    }
    // Forgetting the last dialog makes the same object count as new if it shows again, with its
    // full reading time.
    reading_ = {};
    // The level waits for the chain to have asked for consent and identity, so that no
    // level is played before the player may play; a chain stuck on its online data is
    // waited for a while only.
    const VKSDKManager::ChainState chain = VKSDKManager::Instance().GetChainState();
    if (chain == VKSDKManager::ChainState::Privacy || chain == VKSDKManager::ChainState::RealName)
        return true;
    if (chain == VKSDKManager::ChainState::OnlineData) {
        // The wait runs from the first frame that saw this state and is not started again, so the
        // 15 seconds are a total for the run. After that play goes on without the data.
        if (chainWaitStart_ < 0) chainWaitStart_ = WallSeconds();
        return WallSeconds() - chainWaitStart_ < 15;
    }
    return false;
}

// The whole text travels as one event that names no target, so the field must have been tapped a
// step earlier.
void AutoPlay::Type(const std::string& text) {
    engine::InputEvent e;
    e.type = engine::InputEvent::Type::Text;
    e.key = text;
    engine::Runtime::Current().input().Feed(e);
}

// Fills in the form one step per wait, so that a tapped field can take the focus before its text
// arrives. Read has put formStep_ at Name for a new form.
void AutoPlay::RealName(engine::GameObject* form) {
    const double now = engine::Time::unscaledTime();
    if (now < readUntil_) return;
    auto part = [form](const char* name) -> engine::GameObject* {
        engine::Transform* t = form->transform()->Find(name);
        return t ? t->gameObject() : nullptr;
    };
    std::string name, number;
    // Without a usable identity the form is closed at whatever step it has reached; Name and
    // TypeName get their text from this same call.
    if (formStep_ != FormStep::Close && !TestIdentity(name, number)) formStep_ = FormStep::Close;
    switch (formStep_) {
        case FormStep::Name:
            Tap(part("NameInput"));
            formStep_ = FormStep::TypeName;
            break;
        case FormStep::TypeName:
            Type(name);
            formStep_ = FormStep::Number;
            break;
        case FormStep::Number:
            Tap(part("IDCardInput"));
            formStep_ = FormStep::TypeNumber;
            break;
        case FormStep::TypeNumber:
            Type(number);
            formStep_ = FormStep::Confirm;
            break;
        case FormStep::Confirm:
            Tap(part("ConfirmBtn"));
            formStep_ = FormStep::Wait;
            formWaitUntil_ = WallSeconds() + kVerifySeconds;
            break;
        // Leaves readUntil_ alone, so the deadline is looked at in each frame the form is still
        // open. An accepted form disappears, and Compliance then stops calling here.
        case FormStep::Wait:
            // Still open long after the answer should have come: the check was refused.
            if (WallSeconds() >= formWaitUntil_) formStep_ = FormStep::Close;
            return;
        // The step stays at Close, so the button is tapped again after kClosingSeconds if the form
        // is still showing.
        case FormStep::Close:
            Tap(part("CloseBtn"));
            readUntil_ = now + kClosingSeconds;
            return;
    }
    readUntil_ = now + kTapAnswerSeconds;
}
