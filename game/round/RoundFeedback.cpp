/*
 * Turns the round's events and the level's state into short effects on the canvas. Caught and Grew
 * only start effects, by queuing a flight or setting an age to 0; Update then advances them each
 * frame and also polls GameManager and PlayerControl for the bar, the arrow, the hint and the
 * banner. An age of -1 means idle and 0 or more means running. Positions go from world to screen
 * pixels and then, divided by CanvasScale, to canvas units. Start must run while the skins and the
 * pill are at their rest scale, since the pop and the pulse are computed from the scales it
 * records.
 */
#include "game/round/RoundFeedback.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/camera/Camera.h"
#include "engine/core/Input.h"
#include "engine/core/Reflect.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/progress/GameDataManager.h"
#include "game/round/Collectible.h"
#include "game/round/GameManager.h"
#include "game/round/PlayerControl.h"

VESKO_REGISTER(RoundFeedback);

namespace {

// Kept as a singleton of the Runtime, so the registration belongs to the running engine and not to
// a global of this file.
struct Live {
    engine::Ref<RoundFeedback> feedback;
};

constexpr float kPi = 3.14159265f;
constexpr float kPopTime = 0.4f, kFlashTime = 0.5f, kCoinPulseTime = 0.18f, kBannerIn = 0.3f;

// Eases from 0 to 1, going past 1 on the way: OutBack(0) = 1 - 2.70158 + 1.70158 = 0, the peak is
// about 1.1, and OutBack(1) = 1.
float OutBack(float t) {
    const float c1 = 1.70158f, c3 = c1 + 1;
    const float u = t - 1;
    return 1 + c3 * u * u * u + c1 * u * u;
}

engine::RectTransform* RectOf(engine::GameObject* go) {
    return go ? go->GetComponent<engine::RectTransform>() : nullptr;
}

// An object without a Collectible counts as usable; one that is already falling or collected must
// not hold the arrow or hide it.
bool Usable(engine::GameObject* go) {
    auto* item = go->GetComponent<Collectible>();
    return !(item && (item->isFalling || item->collected()));
}

}  // namespace

void RoundFeedback::Reflect(engine::TypeBuilder<RoundFeedback>& t) {
    t.Field("player", &RoundFeedback::player)
        .Field("skins", &RoundFeedback::skins)
        .Field("catchBurst", &RoundFeedback::catchBurst)
        .Field("growBurst", &RoundFeedback::growBurst)
        .Field("coinPill", &RoundFeedback::coinPill)
        .Field("coinLabels", &RoundFeedback::coinLabels)
        .Field("ringFlash", &RoundFeedback::ringFlash)
        .Field("progressBar", &RoundFeedback::progressBar)
        .Field("progressFill", &RoundFeedback::progressFill)
        .Field("progressText", &RoundFeedback::progressText)
        .Field("banner", &RoundFeedback::banner)
        .Field("bannerText", &RoundFeedback::bannerText)
        .Field("edgeArrow", &RoundFeedback::edgeArrow)
        .Field("dragHint", &RoundFeedback::dragHint)
        .Field("dragHand", &RoundFeedback::dragHand)
        .Field("coinFlightTime", &RoundFeedback::coinFlightTime)
        .Field("catchSparks", &RoundFeedback::catchSparks);
}

// Yields null when there is no runtime, no registration yet, or a registration that has been
// cleared, so callers have to check the result.
RoundFeedback* RoundFeedback::instance() {
    engine::Runtime* rt = engine::Runtime::CurrentOrNull();
    Live* live = rt ? rt->FindSingleton<Live>() : nullptr;
    return live ? live->feedback.get() : nullptr;
}

void RoundFeedback::Awake() {
    engine::Runtime::Current().Singleton<Live>().feedback = engine::Ref<RoundFeedback>(this);
}

// Clears the registration only if it still names this object: when the next round's feedback has
// already registered in Awake, it must stay.
void RoundFeedback::OnDestroy() {
    if (instance() == this) engine::Runtime::Current().Singleton<Live>().feedback.reset();
}

void RoundFeedback::Start() {
    // Update multiplies these recorded scales and never the current one, so an effect restarted
    // halfway does not pile up on itself.
    if (engine::GameObject* s = skins.get()) skinsScale_ = s->transform()->localScale();
    if (engine::GameObject* p = coinPill.get()) pillScale_ = p->transform()->localScale();
    for (auto& l : coinLabels)
        if (engine::Text* label = l.get()) label->gameObject()->SetActive(false);
    if (engine::Image* flash = ringFlash.get()) flash->gameObject()->SetActive(false);
    if (engine::GameObject* b = banner.get()) b->SetActive(false);
    if (engine::GameObject* a = edgeArrow.get()) a->SetActive(false);
    // The drag is shown on the first level only.
    GameDataManager* store = GameDataManager::instance();
    // Without a GameDataManager the hint stays allowed, just as at currentLevel 0.
    hintDone_ = store && store->currentLevel > 0;
    if (engine::GameObject* h = dragHint.get()) h->SetActive(false);
    UpdateProgress();
}

// Screen pixels per canvas unit, taken from the first label that has a canvas. With a factor of 2,
// screen x 600 is canvas x 300. The floor of 1e-3 keeps callers from dividing by zero, and 1 is
// the answer when no label has a canvas.
float RoundFeedback::CanvasScale() const {
    for (auto& l : coinLabels)
        if (engine::Text* label = l.get())
            if (engine::Canvas* c = label->canvas()) return std::max(1e-3f, c->scaleFactor());
    return 1;
}

// In screen pixels, so callers divide by CanvasScale. Corner 0 is the lower left and corner 2 the
// upper right; half the height is used as the step in from the left. A pill with its left at 40
// and y from 1800 to 1900 gives (90, 1850). Without a pill the target is the screen's top left
// corner.
engine::Vector2 RoundFeedback::CoinPillAt() const {
    engine::RectTransform* rect = RectOf(coinPill.get());
    if (!rect) return {0, static_cast<float>(engine::Screen::height())};
    engine::Vector3 c[4];
    rect->GetWorldCorners(c);
    // The coin icon sits at the pill's left end.
    return {c[0].x + (c[2].y - c[0].y) * 0.5f, (c[0].y + c[2].y) * 0.5f};
}

void RoundFeedback::Caught(engine::Vector3 where, int coins) {
    if (engine::ParticleSystem* burst = catchBurst.get()) burst->Emit(catchSparks);
    engine::Camera* cam = engine::Camera::main();
    if (coinLabels.empty() || !cam) return;
    engine::Text* label = coinLabels[nextLabel_ % coinLabels.size()].get();
    // Advanced before the null check, so a missing label costs one catch its flight and the next
    // catch tries the next label.
    ++nextLabel_;
    if (!label) return;
    // A label still flying is taken over by the new catch: the pool bounds the count.
    std::erase_if(flights_, [label](const Flight& f) { return f.label.get() == label; });
    engine::Vector3 s = cam->WorldToScreenPoint(where);
    const float k = CanvasScale();
    label->SetText("+" + std::to_string(coins));
    label->gameObject()->SetActive(true);
    flights_.push_back({engine::Ref<engine::Text>(label), {s.x / k, s.y / k}, 0});
    // A step of 0 seconds sets position, scale and alpha at once; otherwise the label would appear
    // with what its last flight left on it.
    UpdateFlights(0);
}

// Setting the ages to 0 also restarts a pop or flash still under way, which is harmless as both
// are computed from the age alone.
void RoundFeedback::Grew() {
    popAge_ = 0;
    flashAge_ = 0;
    if (engine::ParticleSystem* burst = growBurst.get()) burst->Emit(40);
    if (engine::Image* flash = ringFlash.get()) flash->gameObject()->SetActive(true);
}

bool RoundFeedback::arrowShown() const {
    engine::GameObject* a = edgeArrow.get();
    return a && a->activeSelf();
}

bool RoundFeedback::bannerShown() const {
    engine::GameObject* b = banner.get();
    return b && b->activeSelf();
}

void RoundFeedback::Update() {
    const float dt = engine::Time::deltaTime();
    // Runs before the coin pulse below, so a flight that lands in this frame starts its pulse in
    // the same frame.
    UpdateFlights(dt);
    UpdateProgress();
    UpdateArrow();
    UpdateHint(dt);
    UpdateBanner(dt);

    if (popAge_ >= 0) {
        popAge_ += dt;
        float u = std::min(1.f, popAge_ / kPopTime);
        // Up by a quarter and back with a little wobble.
        float k = 1 + 0.28f * std::sin(u * kPi) * (1 - 0.5f * u);
        // At u = 0.5 the factor is 1 + 0.28 * 1 * 0.75 = 1.21. At u = 1 the sine is practically 0,
        // so the last step puts the rest scale back before the age returns to -1.
        if (engine::GameObject* s = skins.get()) s->transform()->SetLocalScale(skinsScale_ * k);
        if (u >= 1) popAge_ = -1;
    }
    if (flashAge_ >= 0) {
        flashAge_ += dt;
        float u = std::min(1.f, flashAge_ / kFlashTime);
        if (engine::Image* flash = ringFlash.get()) {
            // The ring widens from 1 to 1.6 while it fades: halfway it stands at scale 1.3 and
            // alpha 0.5.
            flash->transform()->SetLocalScale(engine::Vector3::one() * (1 + 0.6f * u));
            flash->color.a = 1 - u;
            if (u >= 1) flash->gameObject()->SetActive(false);
        }
        if (u >= 1) flashAge_ = -1;
    }
    if (coinPulseAge_ >= 0) {
        coinPulseAge_ += dt;
        float u = std::min(1.f, coinPulseAge_ / kCoinPulseTime);
        if (engine::GameObject* p = coinPill.get())
            p->transform()->SetLocalScale(pillScale_ * (1 + 0.12f * std::sin(u * kPi)));
        if (u >= 1) coinPulseAge_ = -1;
    }
}

void RoundFeedback::UpdateFlights(float dt) {
    const float k = CanvasScale();
    engine::Vector2 pill = CoinPillAt();
    // Read anew each frame, so flights under way follow the pill if the layout or the screen size
    // changes.
    engine::Vector2 to{pill.x / k, pill.y / k};
    for (auto it = flights_.begin(); it != flights_.end();) {
        engine::Text* label = it->label.get();
        it->age += dt;
        // The floor of 0.05 s keeps a coinFlightTime of 0 from dividing by zero.
        float u = std::min(1.f, it->age / std::max(0.05f, coinFlightTime));
        if (!label || u >= 1) {
            if (label) label->gameObject()->SetActive(false);
            // Only a flight that arrives pulses the pill; one whose label is gone is just dropped.
            if (label && u >= 1) coinPulseAge_ = 0;
            it = flights_.erase(it);
            continue;
        }
        // A short rise first, then an eased curve to the pill.
        float rise = std::min(1.f, u / 0.25f);
        // The travel waits for the first quarter, then runs through 3t² - 2t³, which starts and
        // stops gently. At u = 0.625 the raw value is 0.375 / 0.75 = 0.5 and stays 0.5 after
        // easing.
        float travel = u < 0.25f ? 0 : (u - 0.25f) / 0.75f;
        travel = travel * travel * (3 - 2 * travel);
        engine::Vector2 start{it->from.x, it->from.y + 90 * std::sin(rise * kPi * 0.5f)};
        engine::Vector2 at{start.x + (to.x - start.x) * travel, start.y + (to.y - start.y) * travel};
        if (auto* rect = RectOf(label->gameObject())) rect->SetAnchoredPosition(at);
        // Pops in from 0.6 to 1 over the first 15% of the flight, then shrinks with the travel to
        // 0.55 at the pill.
        float scale = u < 0.15f ? 0.6f + 0.4f * OutBack(u / 0.15f) : 1 - 0.45f * travel;
        label->transform()->SetLocalScale(engine::Vector3::one() * scale);
        // Opaque until 85% of the flight, then down to 0; at u = 0.925 the alpha is 0.5.
        label->color.a = u < 0.85f ? 1 : (1 - u) / 0.15f;
        ++it;
    }
}

void RoundFeedback::UpdateProgress() {
    GameManager* level = GameManager::instance();
    if (!level) return;
    if (engine::GameObject* bar = progressBar.get()) {
        // The level's end is included because the bar has to stay up even if movement is switched
        // off by then.
        const bool shown = PlayerControl::isMove() || level->isGameEnd;
        if (bar->activeSelf() != shown) bar->SetActive(shown);
    }
    // Taking the larger of the two keeps the fill from going negative if count is above totalAmmo.
    // With a total of 20 and 5 left the fill is 15 / 20 = 0.75; a total of 0 gives an empty bar
    // and no text.
    const int total = std::max(level->totalAmmo, level->count);
    const int left = level->count;
    if (engine::Image* fill = progressFill.get())
        fill->SetFillAmount(total > 0 ? static_cast<float>(total - left) / static_cast<float>(total) : 0);
    if (engine::Text* text = progressText.get()) {
        std::string shown = total > 0 ? "剩余 " + std::to_string(left) : "";
        // Compared first, so the text is set only when the number changes and not every frame.
        if (text->text != shown) text->SetText(shown);
    }
}

// Looks for the nearest usable item on the ground plane, and hides the arrow as soon as one item
// is on screen. Otherwise it turns the way to that item into a screen direction and sets the arrow
// where that direction meets an inset frame.
void RoundFeedback::UpdateArrow() {
    engine::GameObject* arrow = edgeArrow.get();
    if (!arrow) return;
    engine::Camera* cam = engine::Camera::main();
    engine::GameObject* me = player.get();
    GameManager* level = GameManager::instance();
    bool show = cam && me && level && PlayerControl::isMove() && !level->isGameEnd;
    engine::Vector3 target;
    if (show) {
        const float w = static_cast<float>(engine::Screen::width());
        const float h = static_cast<float>(engine::Screen::height());
        engine::Vector3 from = me->transform()->position();
        float best = std::numeric_limits<float>::max();
        bool seen = false, any = false;
        for (engine::GameObject* go : engine::GameObject::FindGameObjectsWithTag("weapons")) {
            if (!Usable(go)) continue;
            engine::Vector3 p = go->transform()->position();
            engine::Vector3 s = cam->WorldToScreenPoint(p);
            // Depth must be positive: a point behind the camera can still project to coordinates
            // inside the screen.
            if (s.z > 0 && s.x >= 0 && s.x <= w && s.y >= 0 && s.y <= h) {
                seen = true;
                break;
            }
            float d = std::hypot(p.x - from.x, p.z - from.z);
            if (d < best) {
                best = d;
                target = p;
                any = true;
            }
        }
        show = !seen && any;
    }
    if (!show) {
        if (arrow->activeSelf()) arrow->SetActive(false);
        return;
    }
    // The direction on screen from the player toward a point a step toward the item: the
    // item itself may lie behind the camera, a point next to the player never does.
    engine::Vector3 me3 = me->transform()->position();
    engine::Vector3 toward{target.x - me3.x, 0, target.z - me3.z};
    // Scales the offset to length 1: (3, 0, 4) has span 5 and becomes (0.6, 0, 0.8). The floor
    // covers an item exactly at the player's place; both points then coincide on screen, and the
    // length check below leaves the arrow as it was.
    float span = std::max(1e-4f, toward.magnitude());
    engine::Vector3 a = cam->WorldToScreenPoint(me3);
    engine::Vector3 b = cam->WorldToScreenPoint(me3 + toward * (1 / span));
    engine::Vector2 dir{b.x - a.x, b.y - a.y};
    float len = dir.magnitude();
    if (len < 1e-4f) return;
    dir = dir / len;
    // From the screen's centre along that direction to an inset of the screen's edge.
    const float k = CanvasScale();
    const float w = static_cast<float>(engine::Screen::width()) / k;
    const float h = static_cast<float>(engine::Screen::height()) / k;
    const float inset = 110;
    float hw = w * 0.5f - inset, hh = h * 0.5f - inset - 160;  // clear of the top bar
    // Distance along the direction to the side edge and to the top or bottom edge; the smaller is
    // met first. On a 1080 x 1920 canvas hw is 430 and hh 690, so direction (0.6, 0.8) gives 716.7
    // and 862.5, and the arrow sits at (970, 1453) before the bob. An axis with almost no
    // direction gets the largest float, so the other one decides.
    float tx = std::abs(dir.x) > 1e-4f ? hw / std::abs(dir.x) : std::numeric_limits<float>::max();
    float ty = std::abs(dir.y) > 1e-4f ? hh / std::abs(dir.y) : std::numeric_limits<float>::max();
    float t = std::min(tx, ty);
    // A gentle bob along the direction draws the eye.
    float bob = 14 * std::sin(engine::Time::time() * 7);
    engine::Vector2 at{w * 0.5f + dir.x * (t + bob), h * 0.5f - 80 + dir.y * (t + bob)};
    if (!arrow->activeSelf()) arrow->SetActive(true);
    if (auto* rect = RectOf(arrow)) rect->SetAnchoredPosition(at);
    // The arrow points up at rotation 0, hence the 90 degrees taken off: straight up gives 0 and
    // right gives -90.
    float angle = std::atan2(dir.y, dir.x) * 180 / kPi - 90;
    arrow->transform()->SetLocalEulerAngles({0, 0, angle});
}

void RoundFeedback::UpdateHint(float dt) {
    engine::GameObject* hint = dragHint.get();
    if (!hint) return;
    GameManager* level = GameManager::instance();
    bool playing = PlayerControl::isMove() && level && !level->isGameEnd;
    if (hintDone_ || !playing) {
        if (hint->activeSelf()) hint->SetActive(false);
        return;
    }
    // Gone once the player has dragged for a moment.
    if (engine::Input::GetMouseButton(0)) dragHeld_ += dt;
    if (dragHeld_ > 0.4f) {
        hintDone_ = true;
        hint->SetActive(false);
        return;
    }
    if (!hint->activeSelf()) hint->SetActive(true);
    hintAge_ += dt;
    // The finger sweeps a lying eight, as a drag that steers both ways.
    float a = hintAge_ * 2.2f;
    if (auto* rect = RectOf(dragHand.get()))
        rect->SetAnchoredPosition({170 * std::sin(a), 70 * std::sin(2 * a) - 10});
}

void RoundFeedback::UpdateBanner(float dt) {
    GameManager* level = GameManager::instance();
    engine::GameObject* b = banner.get();
    if (!b || !level) return;
    // bannerAge_ never goes back to -1, so the banner opens once and its text is fixed by the
    // count at that moment: 0 left means the level was cleared, anything else that time ran out.
    if (bannerAge_ < 0) {
        if (!level->isGameEnd) return;
        bannerAge_ = 0;
        if (engine::Text* text = bannerText.get()) text->SetText(level->count == 0 ? "过关!" : "时间到!");
        b->SetActive(true);
    }
    bannerAge_ += dt;
    float u = std::min(1.f, bannerAge_ / kBannerIn);
    // OutBack starts at 0, and the floor of 0.01 keeps the scale from being exactly zero in the
    // first frames.
    b->transform()->SetLocalScale(engine::Vector3::one() * std::max(0.01f, OutBack(u)));
}
