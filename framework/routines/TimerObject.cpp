/*
 * Accumulates frame time while running and calls the callback when a period is full. Update and
 * ImmediateStart raise the trigger count before Fire, so the callback sees its own firing
 * included.
 */
#include "framework/routines/TimerObject.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"

namespace VeskoFramework {

VESKO_REGISTER(TimerObject);

void TimerObject::SetData(Callback callback, float duration, std::any custom) {
    _callback = std::move(callback);
    _duration = duration;
    Custom = std::move(custom);
}

void TimerObject::StartTimer() {
    _running = true;
    _curTime = 0;
}

void TimerObject::ImmediateStart() {
    _running = true;
    _curTime = 0;
    _triggerCount += 1;
    Fire();
}

void TimerObject::Pause() {
    _running = false;
}

void TimerObject::Continue() {
    _running = true;
}

void TimerObject::Restart() {
    _allTime = 0;
    _triggerCount = 0;
    _curTime = 0;
    _running = true;
    Fire();
}

void TimerObject::Kill() {
    _running = false;
    engine::Destroy(this);
}

void TimerObject::Update() {
    if (!_running) return;
    const float dt = engine::Time::deltaTime();
    _curTime += dt;
    _allTime += dt;
    if (_curTime >= _duration) {
        // With a period of 0.5, reaching 0.6 leaves 0.1. A long frame reaching 1.3 leaves 0.8, so
        // the next running frame fires again.
        _curTime -= _duration;
        _triggerCount += 1;
        Fire();
    }
}

void TimerObject::Fire() {
    // A copy: the callback may replace itself through SetData.
    if (Callback cb = _callback) cb(this);
}

}  // namespace VeskoFramework
