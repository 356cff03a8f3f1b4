/*
 * Moves the player by dragging and plays its scale pulse. LateUpdate measures the pointer against
 * an anchor set at the press, turns the offset into a speed, and keeps the result inside the
 * current arena. The pulse swells from originalScale and returns to it, so that field must hold
 * the rest scale and never a value taken mid-pulse. CollectibleDestroy calls StopPulse,
 * GetOriginalScale and PlayAnimation as the ring fills.
 */
#include "game/round/PlayerControl.h"

#include <cmath>

#include "engine/core/Input.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Reflect.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"
#include "game/round/ArenaBounds.h"

VESKO_REGISTER(PlayerControl);

namespace {
// One flag for the whole runtime, false at first: dragging does nothing until it is raised through
// the reference isMove returns.
struct MoveFlag {
    bool value = false;
};
}  // namespace

void PlayerControl::Reflect(engine::TypeBuilder<PlayerControl>& t) {
    t.Field("clickedScreenPosition", &PlayerControl::clickedScreenPosition)
        .Field("screenPositionFollowThreshold", &PlayerControl::screenPositionFollowThreshold)
        .Field("movespeed", &PlayerControl::movespeed)
        .Field("movespeedGain", &PlayerControl::movespeedGain)
        .Field("fenceMargin", &PlayerControl::fenceMargin)
        .Field("characters", &PlayerControl::characters)
        .Field("originalScale", &PlayerControl::originalScale)
        .Field("targetScaleMultiplier", &PlayerControl::targetScaleMultiplier)
        .Field("expandDuration", &PlayerControl::expandDuration)
        .Field("shrinkDuration", &PlayerControl::shrinkDuration)
        .Field("expandEase", &PlayerControl::expandEase)
        .Field("shrinkEase", &PlayerControl::shrinkEase)
        .Method("GetOriginalScale", &PlayerControl::GetOriginalScale)
        .Method("PlayAnimation", &PlayerControl::PlayAnimation);
}

bool& PlayerControl::isMove() {
    return engine::Runtime::Current().Singleton<MoveFlag>().value;
}

void PlayerControl::Start() {
    originalScale = transform()->localScale();
    StartCoroutine(CaptureScaleLater());
    ShowSkin();
}

engine::Routine PlayerControl::CaptureScaleLater() {
    // Reads the rest scale a second time, to pick up a change made in the first second.
    co_await engine::WaitForSeconds(1);
    GetOriginalScale();
}

// Shows the first character with the stored name and hides the others, later ones of the same name
// included. If none matches, all are hidden.
void PlayerControl::ShowSkin() {
    std::string selected = engine::PlayerPrefs::GetString(SELECTED_CHARACTER_KEY, "Rabbit");
    engine::GameObject* shown = nullptr;
    for (auto& c : characters) {
        engine::GameObject* go = c.get();
        if (go && !shown && go->name == selected) shown = go;
    }
    for (auto& c : characters)
        if (engine::GameObject* go = c.get()) go->SetActive(go == shown);
}

void PlayerControl::LateUpdate() {
    ManageControl();
}

void PlayerControl::ManageControl() {
    if (engine::Input::GetMouseButtonDown(0)) {
        if (isMove()) clickedScreenPosition = engine::Input::mousePosition();
        return;
    }
    if (!engine::Input::GetMouseButton(0) || !isMove()) return;
    engine::Vector3 pointer = engine::Input::mousePosition();
    engine::Vector3 d = pointer - clickedScreenPosition;
    float len = d.magnitude();
    engine::Vector3 u = len > 0.00001f ? d / len : engine::Vector3{};
    float limit = screenPositionFollowThreshold * static_cast<float>(engine::Screen::height());
    if (len > limit) {
        // The anchor trails the pointer at the limit, which caps the speed and lets a reversed
        // drag take effect soon. With a limit of 200, a pointer 500 to the right pulls the anchor
        // 300 along and leaves an offset of 200.
        clickedScreenPosition = pointer - u * limit;
        d = pointer - clickedScreenPosition;
    }
    float w = static_cast<float>(engine::Screen::width());
    float dt = engine::Time::deltaTime();
    engine::Transform* t = transform();
    engine::Vector3 p = t->position();
    const float speed = movespeed * movespeedGain;
    // Both axes are divided by the width, so equal drags give equal speed either way. An offset of
    // 108 on a width of 1080 at speed 10 moves 1 unit a second.
    p.x += d.x / w * speed * dt;
    p.z += d.y / w * speed * dt;
    // The margin grows with the player: 0.5 at scale 1.4 keeps it 0.7 from the fence.
    if (const ArenaBounds* arena = ArenaBounds::current())
        p = arena->Clamp(p, fenceMargin * t->localScale().x);
    t->SetPosition(p);
}

bool PlayerControl::Pulsing() const {
    return scaleSequence.IsActive() && !scaleSequence.IsComplete();
}

void PlayerControl::GetOriginalScale() {
    // Mid-pulse the scale is the pulse's, not the rest scale it returns to; the rest
    // scale is then the one the pulse was started from. A growth step stops the pulse
    // before it changes the scale, so it is taken here afterwards.
    if (Pulsing()) return;
    originalScale = transform()->localScale();
}

void PlayerControl::PlayAnimation() {
    // A request during a pulse is dropped, not queued.
    if (Pulsing()) return;
    engine::Transform* t = transform();
    scaleSequence = engine::Tweens::Sequence();
    scaleSequence
        .Append(engine::DOScale(t, originalScale * targetScaleMultiplier, expandDuration).SetEase(expandEase))
        .Append(engine::DOScale(t, originalScale, shrinkDuration).SetEase(shrinkEase))
        .SetTarget(gameObject());
}

void PlayerControl::StopPulse() {
    if (!Pulsing()) return;
    // Killing the sequence leaves the scale wherever the pulse had got to, so the rest scale is
    // put back by hand.
    scaleSequence.Kill();
    transform()->SetLocalScale(originalScale);
}
