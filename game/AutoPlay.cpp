/*
 * Plays levels by feeding made-up pointer events to the runtime's input, and prints one result
 * line when the battle scene loads. Install hooks scene loading, and the hook creates a bot that
 * survives scene changes. Update notices a new GameManager, has BeginLevel record the starting
 * counts, then steers while the level runs and stamps its end. OnBattleLoaded reports from those
 * records. The pressed_ flag pairs each pointer down with one pointer up across these calls.
 */
#include "game/AutoPlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/AmmoManager.h"
#include "game/Collectible.h"
#include "game/GameDataManager.h"
#include "game/PlayerControl.h"

VESKO_REGISTER(AutoPlay);

namespace {
// Kept in the runtime rather than in a plain static, so each runtime hooks its own scene loading
// once.
struct Installed {
    bool done = false;
};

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
}  // namespace

void AutoPlay::Reflect(engine::TypeBuilder<AutoPlay>& t) {
    t.Field("startLevel", &AutoPlay::startLevel).Field("play", &AutoPlay::play);
}

void AutoPlay::Install(bool startLevel, bool play) {
    Installed& once = engine::Runtime::Current().Singleton<Installed>();
    if (once.done) return;
    once.done = true;
    // The flags are captured by value because the handler outlives this call. A later Install
    // returns early, so its flags have no effect.
    engine::SceneManager::AddSceneLoaded([startLevel, play](engine::Scene scene, engine::LoadSceneMode) {
        AutoPlay* bot = engine::FindObjectOfType<AutoPlay>();
        if (!bot && scene.name == "Game") {
            engine::GameObject* go = engine::GameObject::Create("AutoPlay");
            engine::DontDestroyOnLoad(go);
            bot = go->AddComponent<AutoPlay>();
            bot->startLevel = startLevel;
            bot->play = play;
        }
        if (bot && scene.name == "Attack") bot->OnBattleLoaded();
    });
}

void AutoPlay::Update() {
    GameManager* level = GameManager::instance();
    // A level is recognised by its GameManager differing from the one remembered, so BeginLevel
    // runs once for each.
    if (level && level != level_.get()) BeginLevel(level);
    if (!level) return;
    // A negative endTime_ means the end has not been seen, so only the first frame after it sets
    // the time.
    if (level->isGameEnd && endTime_ < 0) endTime_ = engine::Time::time();
    if (play && level->iSGameStarted && !level->isGameEnd) Steer();
}

void AutoPlay::BeginLevel(GameManager* level) {
    level_ = engine::Ref<GameManager>(level);
    // Ends a press held over from the last level, so that Steer opens this one with a new
    // PointerDown.
    Release();
    if (startLevel) {
        // What the start control does: movement on, the level (and its countdown) started.
        PlayerControl::isMove() = true;
        level->iSGameStarted = true;
        if (auto* player = engine::FindObjectOfType<PlayerControl>()) player->GetOriginalScale();
    }
    GameDataManager* store = GameDataManager::instance();
    // The stored level counts from 0 and the report from 1: a stored 4 is printed as level 5.
    levelNumber_ = (store ? store->currentLevel : 0) + 1;
    itemsAtStart_ = static_cast<int>(engine::GameObject::FindGameObjectsWithTag("weapons").size());
    ammoAtStart_ = TotalAmmo();
    startTime_ = engine::Time::time();
    endTime_ = -1;
    reported_ = false;
}

void AutoPlay::Steer() {
    engine::Camera* cam = engine::Camera::main();
    auto* player = engine::FindObjectOfType<PlayerControl>();
    if (!cam || !player) return;
    const float w = static_cast<float>(engine::Screen::width());
    const float h = static_cast<float>(engine::Screen::height());
    engine::Vector3 me = player->transform()->position();

    // The nearest item on screen; when none is in view, the nearest one remembered.
    engine::Vector3 best{};
    float bestSeen = std::numeric_limits<float>::max(), bestAny = bestSeen;
    engine::Vector3 any{};
    for (engine::GameObject* go : engine::GameObject::FindGameObjectsWithTag("weapons")) {
        auto* item = go->GetComponent<Collectible>();
        // Falling and collected items are passed over; a tagged object without a Collectible
        // remains a target.
        if (item && (item->isFalling || item->collected())) continue;
        engine::Vector3 p = go->transform()->position();
        float dx = p.x - me.x, dz = p.z - me.z;
        // Squared distance on the ground plane; height is ignored. The root is taken only once,
        // for the easing below.
        float d = dx * dx + dz * dz;
        engine::Vector3 s = cam->WorldToScreenPoint(p);
        // A point behind the camera can still project inside the screen bounds, hence the test on
        // z.
        bool seen = s.z > 0 && s.x >= 0 && s.x <= w && s.y >= 0 && s.y <= h;
        if (seen && d < bestSeen) {
            bestSeen = d;
            best = p;
        }
        if (d < bestAny) {
            bestAny = d;
            any = p;
        }
    }
    if (bestSeen == std::numeric_limits<float>::max()) {
        if (bestAny == std::numeric_limits<float>::max()) return;
        best = any;
        // The easing below reads bestSeen, so it has to describe the item finally chosen.
        bestSeen = bestAny;
    }
    engine::Vector3 from = cam->WorldToScreenPoint(me);
    engine::Vector3 to = cam->WorldToScreenPoint(best);
    // The direction is measured on screen, where the pointer moves, so the camera's angle is
    // already accounted for.
    engine::Vector2 dir{to.x - from.x, to.y - from.y};
    float len = dir.magnitude();
    if (len < 1e-3f) return;
    dir = dir / len;

    engine::Vector2 centre{w * 0.5f, h * 0.5f};
    // The first call only presses at the centre; moves start on the next one and are measured from
    // that point.
    if (!pressed_) {
        press_ = centre;
        Feed(engine::InputEvent::Type::PointerDown, press_);
        pressed_ = true;
        return;
    }
    // Full reach while far, easing off near the item so as not to overshoot it.
    float limit = player->screenPositionFollowThreshold * h;
    float hole = 0.8f * player->transform()->localScale().x;
    // bestSeen is squared, hence the root. At scale 1 the divisor is 1.5 * 0.8 = 1.2, so an item
    // 0.6 away gives a reach of 0.5, half the limit. Beyond 1.14 it stays at 0.95, and under 0.42
    // at 0.35, which keeps the player moving.
    float reach = std::clamp(std::sqrt(bestSeen) / (1.5f * hole), 0.35f, 0.95f);
    Feed(engine::InputEvent::Type::PointerMove, press_ + dir * (limit * reach));
}

void AutoPlay::Release() {
    if (!pressed_) return;
    Feed(engine::InputEvent::Type::PointerUp, press_);
    pressed_ = false;
}

void AutoPlay::OnBattleLoaded() {
    // Comes before the reported_ test, so the pointer is lifted even when there is nothing new to
    // print.
    Release();
    if (reported_) return;
    reported_ = true;
    // Falls back to the present time when Update did not see the level end.
    double end = endTime_ >= 0 ? endTime_ : engine::Time::time();
    char line[160];
    std::snprintf(line, sizeof line, "autoplay: level %d caught %d of %d items in %.2f s", levelNumber_,
                  TotalAmmo() - ammoAtStart_, itemsAtStart_, end - startTime_);
    report_ = line;
    std::printf("%s\n", line);
    // Flushed so that the line appears at once even when the output goes to a pipe or a file.
    std::fflush(stdout);
}
