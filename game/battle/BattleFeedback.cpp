/*
 * Animates the battle's visual answers from ages that Update advances each frame. The boss calls
 * Hit, which restarts the flash and takes a number from the pool; the win is not announced but
 * noticed by polling the boss's isKilled. A negative flashAge_ or winAge_ means that effect is not
 * running. Numbers, confetti and coins are scene objects that Start hides and the effects switch
 * on and off, so nothing is created during play. Start must record the rest colours and the card's
 * scale before any effect changes them.
 */
#include "game/battle/BattleFeedback.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Input.h"
#include "engine/core/Reflect.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/core/StringFormat.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/battle/BossDestroy.h"
#include "game/battle/BossManager.h"
#include "game/progress/GameDataManager.h"

VESKO_REGISTER(BattleFeedback);

namespace {

// Slot held by the runtime through which instance() finds the current feedback; Awake fills it and
// OnDestroy empties it.
struct Live {
    engine::Ref<BattleFeedback> feedback;
};

constexpr float kPi = 3.14159265f;
// Durations in seconds, here and on the next line.
constexpr float kNumberTime = 0.75f, kFlashTime = 0.12f, kCardIn = 0.4f;
constexpr float kConfettiTime = 3.2f, kCoinFlight = 0.6f, kCoinStagger = 0.06f;

// Easing from 0 to 1 that overshoots on the way: 0 at t = 0, about 1.09 at 0.5, a peak of 1.1 near
// 0.58, then back to 1 at t = 1.
float OutBack(float t) {
    const float c1 = 1.70158f, c3 = c1 + 1;
    const float u = t - 1;
    return 1 + c3 * u * u * u + c1 * u * u;
}

engine::RectTransform* RectOf(engine::GameObject* go) {
    return go ? go->GetComponent<engine::RectTransform>() : nullptr;
}

}  // namespace

void BattleFeedback::Reflect(engine::TypeBuilder<BattleFeedback>& t) {
    t.Field("boss", &BattleFeedback::boss)
        .Field("bossManager", &BattleFeedback::bossManager)
        .Field("bossBody", &BattleFeedback::bossBody)
        .Field("brain", &BattleFeedback::brain)
        .Field("damageTexts", &BattleFeedback::damageTexts)
        .Field("fallDust", &BattleFeedback::fallDust)
        .Field("winCard", &BattleFeedback::winCard)
        .Field("confetti", &BattleFeedback::confetti)
        .Field("coins", &BattleFeedback::coins)
        .Field("coinSource", &BattleFeedback::coinSource)
        .Field("coinTarget", &BattleFeedback::coinTarget)
        .Field("fireHint", &BattleFeedback::fireHint)
        .Field("fireHand", &BattleFeedback::fireHand)
        .Field("bigDamage", &BattleFeedback::bigDamage);
}

BattleFeedback* BattleFeedback::instance() {
    // Either lookup may find nothing, with no runtime or no feedback yet, and the answer is then
    // null.
    engine::Runtime* rt = engine::Runtime::CurrentOrNull();
    Live* live = rt ? rt->FindSingleton<Live>() : nullptr;
    return live ? live->feedback.get() : nullptr;
}

void BattleFeedback::Awake() {
    engine::Runtime::Current().Singleton<Live>().feedback = engine::Ref<BattleFeedback>(this);
}

void BattleFeedback::OnDestroy() {
    // Clears the slot only while it still holds this object, so that destroying an older feedback
    // does not unhook a newer one that has taken the slot.
    if (instance() == this) engine::Runtime::Current().Singleton<Live>().feedback.reset();
}

void BattleFeedback::Start() {
    // The colours stored here are what every flash blends from and returns to. Taken in the middle
    // of a flash, they would make the whitened colour permanent.
    if (engine::GameObject* body = bossBody.get())
        for (auto* r : body->GetComponentsInChildren<engine::MeshRenderer>())
            flashes_.push_back({engine::Ref<engine::MeshRenderer>(r), r->color});
    for (auto& t : damageTexts)
        if (engine::TextMesh* text = t.get()) text->gameObject()->SetActive(false);
    for (auto* pool : {&confetti, &coins})
        for (auto& i : *pool)
            if (engine::Image* image = i.get()) image->gameObject()->SetActive(false);
    if (engine::GameObject* card = winCard.get()) cardScale_ = card->transform()->localScale();
    // The first battle is the first level's: its number is still 0 until the win.
    GameDataManager* store = GameDataManager::instance();
    // With no store the hint shows as in a first battle.
    hintDone_ = store && store->currentLevel > 0;
    if (engine::GameObject* hint = fireHint.get()) hint->SetActive(!hintDone_);
}

// A xorshift generator with its own state, which must not be 0 or it would stay 0. The top 24 bits
// divided by 2 to the 24th give a value from 0 up to but not including 1, which a float holds
// exactly.
float BattleFeedback::Random() {
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
}

// Screen pixels per canvas unit, from the first pooled image that has a canvas, or 1 when none
// has. Callers divide by the result, hence the lower bound of 0.001.
float BattleFeedback::CanvasScale() const {
    for (auto* pool : {&confetti, &coins})
        for (auto& i : *pool)
            if (engine::Image* image = i.get())
                if (engine::Canvas* c = image->canvas()) return std::max(1e-3f, c->scaleFactor());
    return 1;
}

// Averages two opposite corners and divides by the canvas scale: corners at x 100 and 300 with a
// scale of 2 give 100. Without a rectangle the answer is the middle of the screen's bottom edge.
engine::Vector2 BattleFeedback::CentreOf(engine::GameObject* go) const {
    engine::RectTransform* rect = RectOf(go);
    const float k = CanvasScale();
    if (!rect) return {static_cast<float>(engine::Screen::width()) * 0.5f / k, 0};
    engine::Vector3 c[4];
    rect->GetWorldCorners(c);
    return {(c[0].x + c[2].x) * 0.5f / k, (c[0].y + c[2].y) * 0.5f / k};
}

void BattleFeedback::Hit(int damage, engine::Vector3 where) {
    // Restarts the flash even when one is still fading; this happens before the early returns
    // below, so a hit flashes without any number to show.
    flashAge_ = 0;
    if (damage >= bigDamage)
        if (engine::CameraBrain* b = brain.get()) b->Shake(0.12f, 0.25f);
    if (damageTexts.empty()) return;
    // Takes the texts in turn. The counter advances even past an empty reference, so one missing
    // text costs only its own hit a number.
    engine::TextMesh* text = damageTexts[nextNumber_ % damageTexts.size()].get();
    ++nextNumber_;
    if (!text) return;
    // When hits come faster than numbers fade, the text taken may still be rising. Its old record
    // has to go, or two records would move the same text and the older one would hide it early.
    std::erase_if(numbers_, [text](const Number& n) { return n.text.get() == text; });
    text->text = "-" + engine::ToText(damage);
    // White reads on the sky whatever its hour; a big round's number is larger.
    text->color = engine::Color::white();
    text->gameObject()->SetActive(true);
    // Spread a little, so that a stream of hits does not stack its numbers on one spot.
    // Toward the camera and over the hit, clear of the rounds piling up at the boss.
    engine::Vector3 from{where.x + (Random() - 0.5f) * 1.6f, where.y + 1.0f + Random() * 0.5f,
                         where.z - 2.5f};
    numbers_.push_back({engine::Ref<engine::TextMesh>(text), from, 0, damage >= bigDamage ? 1.5f : 1.f});
    // A step of zero time puts the new number in place at its starting size at once, without
    // ageing the others; until then the text still has the position and scale of its last use.
    UpdateNumbers(0);
}

int BattleFeedback::numbersShown() const {
    return static_cast<int>(numbers_.size());
}

void BattleFeedback::Update() {
    const float dt = engine::Time::deltaTime();
    UpdateNumbers(dt);
    UpdateFlash(dt);
    UpdateWin(dt);
    UpdateHint(dt);
}

void BattleFeedback::UpdateNumbers(float dt) {
    for (auto it = numbers_.begin(); it != numbers_.end();) {
        engine::TextMesh* text = it->text.get();
        it->age += dt;
        float u = it->age / kNumberTime;
        // A record ends when its time is up or its text is gone; erase returns the next record, so
        // the loop must not advance as well.
        if (!text || u >= 1) {
            if (text) text->gameObject()->SetActive(false);
            it = numbers_.erase(it);
            continue;
        }
        // The square root makes the rise quick at first and slow later: a quarter of the way
        // through its life the number is already at half of its 1.4 units.
        text->transform()->SetPosition(it->from + engine::Vector3{0, 1.4f * std::sqrt(u), 0});
        // During the first fifth of its life, 0.15 s, the number grows from half size, slightly
        // past full size, and settles.
        float pop = u < 0.2f ? 0.5f + 0.5f * OutBack(u / 0.2f) : 1;
        text->transform()->SetLocalScale(engine::Vector3::one() * (pop * it->size));
        // Opaque for the first 60 percent of its life, then fading evenly: at u = 0.8 the alpha is
        // 0.5.
        text->color.a = u < 0.6f ? 1 : (1 - u) / 0.4f;
        ++it;
    }
}

void BattleFeedback::UpdateFlash(float dt) {
    if (flashAge_ < 0) return;
    flashAge_ += dt;
    float u = std::min(1.f, flashAge_ / kFlashTime);
    // The blend toward white starts at 0.65 and falls to 0. A rest channel of 0.2 at full strength
    // shows as 0.2 + 0.8 * 0.65 = 0.72.
    float k = 0.65f * (1 - u);
    for (auto& f : flashes_)
        if (engine::MeshRenderer* r = f.renderer.get())
            r->color = {f.rest.r + (1 - f.rest.r) * k, f.rest.g + (1 - f.rest.g) * k,
                        f.rest.b + (1 - f.rest.b) * k, f.rest.a};
    // At u = 1 the blend was 0, so the loop above has just written the rest colours back; only
    // then may the flash stop.
    if (u >= 1) flashAge_ = -1;
}

void BattleFeedback::UpdateWin(float dt) {
    BossDestroy* b = boss.get();
    // fell_ lets the celebration be set up once, though isKilled stays true on every later frame.
    if (!fell_ && b && b->isKilled) {
        fell_ = true;
        if (engine::ParticleSystem* dust = fallDust.get()) dust->Emit(70);
        if (engine::CameraBrain* cam = brain.get()) cam->Shake(0.22f, 0.45f);
        winAge_ = 0;
        const float k = CanvasScale();
        const float w = static_cast<float>(engine::Screen::width()) / k;
        const float h = static_cast<float>(engine::Screen::height()) / k;
        confettiPieces_.clear();
        // Even pieces start 20 units beyond the left edge, odd ones beyond the right, between 0.72
        // and 0.82 of the height. They leave at 900 to 1600 units a second, about 20 degrees above
        // the horizontal give or take 26, the right side mirrored.
        for (size_t i = 0; i < confetti.size(); ++i) {
            // Two cannons at the top corners, aimed in and up.
            bool left = i % 2 == 0;
            engine::Vector2 from{left ? -20.f : w + 20, h * (0.72f + 0.1f * Random())};
            float speed = 900 + 700 * Random();
            float angle = (left ? 0.35f : kPi - 0.35f) + (Random() - 0.5f) * 0.9f;
            confettiPieces_.push_back({from,
                                       {std::cos(angle) * speed, std::sin(angle) * speed},
                                       (Random() - 0.5f) * 900,
                                       Random() * 0.25f});
        }
        coinPieces_.clear();
        // Here from is an offset around the reward box, not a canvas position, and velocity only
        // shapes the hop. The delays begin with the reward's count-up and grow by 0.06 s a coin,
        // so the sixth coin leaves 0.3 s after the first.
        for (size_t i = 0; i < coins.size(); ++i)
            coinPieces_.push_back({{(Random() - 0.5f) * 160, (Random() - 0.5f) * 60},
                                   {(Random() - 0.5f) * 500, 300 + 300 * Random()},
                                   (Random() - 0.5f) * 600,
                                   BossManager::kCountUpDelay + kCoinStagger * static_cast<float>(i)});
    }
    if (winAge_ < 0) return;
    winAge_ += dt;
    if (engine::GameObject* card = winCard.get()) {
        float u = std::min(1.f, winAge_ / kCardIn);
        // The easing starts at 0; the floor keeps the card at no less than a fiftieth of its own
        // scale. After 0.4 s u stays at 1 and the card rests at the scale recorded in Start.
        card->transform()->SetLocalScale(cardScale_ * std::max(0.02f, OutBack(u)));
    }
    // Confetti: thrown in, slowed by the air, falling and fluttering.
    for (size_t i = 0; i < confetti.size() && i < confettiPieces_.size(); ++i) {
        engine::Image* image = confetti[i].get();
        if (!image) continue;
        const Piece& p = confettiPieces_[i];
        float t = winAge_ - p.delay;
        bool shown = t > 0 && t < kConfettiTime;
        // Switches the object only when its state changes, not on every frame.
        if (image->gameObject()->activeSelf() != shown) image->gameObject()->SetActive(shown);
        if (!shown) continue;
        // Distance covered per unit of starting speed when the speed decays exponentially: 0.40
        // after 1 s, and never more than 1 / 2.2. The position is computed from the age alone, so
        // the path is the same at any frame rate. The index shifts the sway below, so that the
        // pieces do not swing in step.
        float drag = (1 - std::exp(-2.2f * t)) / 2.2f;
        engine::Vector2 at{p.from.x + p.velocity.x * drag + 40 * std::sin(t * 5 + static_cast<float>(i)),
                           p.from.y + p.velocity.y * drag - 260 * t * t};
        if (auto* rect = RectOf(image->gameObject())) rect->SetAnchoredPosition(at);
        image->transform()->SetLocalEulerAngles({0, 0, p.spin * t});
        // Fades over the last half second: at 2.95 s of 3.2 the alpha is 0.5.
        image->color.a = t < kConfettiTime - 0.5f ? 1 : (kConfettiTime - t) / 0.5f;
    }
    // Coins: out of the reward box, a hop, then into the balance, while the count-up runs.
    engine::Vector2 source = CentreOf(coinSource.get()), target = CentreOf(coinTarget.get());
    for (size_t i = 0; i < coins.size() && i < coinPieces_.size(); ++i) {
        engine::Image* image = coins[i].get();
        if (!image) continue;
        const Piece& p = coinPieces_[i];
        float t = winAge_ - p.delay;
        float u = t / kCoinFlight;
        // A coin is visible only during its own flight, so it vanishes on reaching the balance.
        bool shown = u > 0 && u < 1;
        if (image->gameObject()->activeSelf() != shown) image->gameObject()->SetActive(shown);
        if (!shown) continue;
        engine::Vector2 start{source.x + p.from.x, source.y + p.from.y};
        // The control point of the curve: the path bends toward it without reaching it. Halfway
        // through, the weights are 0.25 for the start, 0.5 for the hop and 0.25 for the target.
        engine::Vector2 hop{start.x + p.velocity.x * 0.3f, start.y + p.velocity.y * 0.3f};
        // A quadratic curve through the hop.
        float a = (1 - u) * (1 - u), m = 2 * u * (1 - u), c = u * u;
        engine::Vector2 at{a * start.x + m * hop.x + c * target.x, a * start.y + m * hop.y + c * target.y};
        if (auto* rect = RectOf(image->gameObject())) rect->SetAnchoredPosition(at);
        image->transform()->SetLocalScale(engine::Vector3::one() * (1.1f - 0.5f * u));
    }
}

void BattleFeedback::UpdateHint(float dt) {
    engine::GameObject* hint = fireHint.get();
    if (!hint || hintDone_) return;
    BossManager* manager = bossManager.get();
    // Adds up over separate presses, since letting go does not reset it, and counts a press
    // anywhere on the screen.
    if (engine::Input::GetMouseButton(0)) fireHeld_ += dt;
    if (fireHeld_ > 0.3f || (manager && manager->isGameOver)) {
        hintDone_ = true;
        hint->SetActive(false);
        return;
    }
    hintAge_ += dt;
    // A finger tapping down onto the control.
    float press = 0.5f + 0.5f * std::sin(hintAge_ * 6);
    // The hand swings between 40 units below its upper point and that point, about once a second.
    if (auto* rect = RectOf(fireHand.get())) rect->SetAnchoredPosition({60, -40 + 40 * press});
    hint->transform()->SetLocalScale(engine::Vector3::one() * (1 + 0.04f * press));
}
