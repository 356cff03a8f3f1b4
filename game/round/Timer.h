#pragma once
// The level's countdown: starts when the level controller says the level has started,
// shows the time left as mm:ss in a world-space text, sounds the alarm and pulses the
// text's parent once 4 s or less are left, and ends the level at 0.

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/MathTypes.h"
#include "engine/core/Ref.h"
#include "engine/fx/TextMesh.h"
#include "engine/tween/Sequence.h"

class Timer : public engine::Behaviour {
    VESKO_TYPE(Timer, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<Timer>& t);

    engine::Ref<engine::TextMesh> timerTextMesh;
    float timer = 0;
    float totalTime = 60;
    bool isTimerRunning = false;
    bool isTimerStarted = false;
    bool isStartGame = false;
    bool isPlayTimeSound = false;
    engine::Vector3 originalScale{1, 1, 1};
    engine::Ref<engine::GameObject> parentObj;

    void Start() override;
    void Update() override;

    void GoTimer() { isTimerRunning = true; }
    void StopTimer() { isTimerRunning = false; }
    void UpdateTimerText(float timeLeft);
    // Pulses `obj` between its rest scale and 1.1 times it, without end.
    void PlayPulseEffect(engine::GameObject* obj);

private:
    engine::Sequence pulse_;
};
