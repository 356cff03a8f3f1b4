/*
 * Counts totalTime itself down, so the field is both the level's length at the start and the time
 * left later on. Update waits for GameManager's started flag, and isTimerStarted and
 * isPlayTimeSound are latches that let the start and the alarm happen once. Start has to record
 * the parent and its scale before the pulse uses them.
 */
#include "game/round/Timer.h"

#include <cmath>

#include "engine/core/Reflect.h"
#include "engine/core/StringFormat.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"
#include "game/round/GameManager.h"
#include "game/sound/SoundManager.h"

VESKO_REGISTER(Timer);

void Timer::Reflect(engine::TypeBuilder<Timer>& t) {
    t.Field("timerTextMesh", &Timer::timerTextMesh)
        .Field("timer", &Timer::timer)
        .Field("totalTime", &Timer::totalTime)
        .Field("isTimerRunning", &Timer::isTimerRunning)
        .Field("isTimerStarted", &Timer::isTimerStarted)
        .Field("isStartGame", &Timer::isStartGame)
        .Field("isPlayTimeSound", &Timer::isPlayTimeSound)
        .Field("originalScale", &Timer::originalScale)
        .Field("parentObj", &Timer::parentObj)
        .Method("GoTimer", &Timer::GoTimer)
        .Method("StopTimer", &Timer::StopTimer)
        .Method("UpdateTimerText", &Timer::UpdateTimerText);
}

void Timer::Start() {
    isTimerStarted = false;
    if (engine::TextMesh* text = timerTextMesh.get()) {
        if (engine::Transform* parent = text->transform()->parent()) {
            parentObj = engine::Ref<engine::GameObject>(parent->gameObject());
            originalScale = parent->localScale();
        }
    }
}

void Timer::Update() {
    GameManager* level = GameManager::instance();
    if (level && level->iSGameStarted && !isTimerStarted) {
        timer = 0;
        isStartGame = true;
        isTimerRunning = true;
        isTimerStarted = true;
    }
    // StopTimer and GoTimer act through this flag alone, so a halted countdown goes on from the
    // same time left.
    if (!isTimerRunning) return;
    totalTime -= engine::Time::deltaTime();
    if (totalTime <= 4 && !isPlayTimeSound) {
        if (Mardel::SoundManager* sound = Mardel::SoundManager::Instance())
            sound->PlaySound(sound->Countdown);
        isPlayTimeSound = true;
        PlayPulseEffect(parentObj.get());
    }
    if (totalTime <= 0) {
        isStartGame = false;
        // Clamped before the text is written, as the floor of a negative time would show -1
        // minutes.
        totalTime = 0;
        // Cleared before GameEnd, so the next frame does not end the level again.
        isTimerRunning = false;
        if (level) level->GameEnd();
    }
    UpdateTimerText(totalTime);
}

void Timer::UpdateTimerText(float timeLeft) {
    engine::TextMesh* text = timerTextMesh.get();
    if (!text) return;
    // Both parts round down: 65.7 s gives 1 and 5, shown as 01:05, and the last second reads
    // 00:00.
    int minutes = static_cast<int>(std::floor(timeLeft / 60));
    int seconds = static_cast<int>(std::floor(std::fmod(timeLeft, 60.f)));
    text->text = engine::StringFormat("{0:00}:{1:00}", minutes, seconds);
}

void Timer::PlayPulseEffect(engine::GameObject* obj) {
    if (!obj) return;
    engine::Transform* t = obj->transform();
    // One loop grows and returns in 0.6 s. It starts and ends at originalScale, so going backward
    // on alternate loops shows no jump.
    pulse_ = engine::Tweens::Sequence();
    pulse_.Append(engine::DOScale(t, originalScale * 1.1f, 0.3f))
        .Append(engine::DOScale(t, originalScale, 0.3f))
        .SetLoops(-1, engine::LoopType::Yoyo)
        .SetTarget(obj);
}
