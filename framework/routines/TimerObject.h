#pragma once
// A repeating timer: a small component that counts game time on its object and calls
// its callback once per period, with pause, resume, restart and kill.

#include <any>
#include <cstdint>
#include <functional>

#include "engine/core/Behaviour.h"

namespace VeskoFramework {

class TimerObject : public engine::Behaviour {
    VESKO_TYPE(TimerObject, engine::Behaviour)
public:
    using Callback = std::function<void(TimerObject*)>;

    // The caller's payload, handed back through the timer.
    std::any Custom;

    bool IsRunning() const { return _running; }
    float DurationTime() const { return _duration; }
    // Time since the last firing.
    float CurTime() const { return _curTime; }
    // Time counted since the start, or since the last Restart.
    float AllTime() const { return _allTime; }
    // Firings since creation or the last Restart.
    int32_t TriggerCount() const { return _triggerCount; }

    // Sets the three values and nothing else.
    void SetData(Callback callback, float duration, std::any custom);
    void StartTimer();
    // Starts and fires once at once.
    void ImmediateStart();
    void Pause();
    // Resumes without resetting the time since the last firing.
    void Continue();
    // Counts from zero again and calls the callback at once, which sees TriggerCount 0.
    void Restart();
    // Stops, then removes this component from its object.
    void Kill();

    // Fires at most once per frame; the excess over the period carries into the next one.
    void Update() override;

private:
    friend class TimerManager;
    void Fire();

    bool _running = false;
    float _curTime = 0;
    float _allTime = 0;
    int32_t _triggerCount = 0;
    float _duration = 0;
    Callback _callback;
};

}  // namespace VeskoFramework
