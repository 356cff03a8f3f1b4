#pragma once
// Short (100 ms) and long (1000 ms) vibrations while the stored "Vibrator" switch is on
// (0). One service lives for the whole process. Until the Android bridge is reachable
// from here, a vibration on the desktop and headless builds is one game-channel log line.

#include "engine/core/Behaviour.h"

class VibrationManager : public engine::Behaviour {
    VESKO_TYPE(VibrationManager, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<VibrationManager>& t);

    static constexpr long ShortVibrationDuration = 100;
    static constexpr long LongVibrationDuration = 1000;

    static VibrationManager* Instance();
    static bool IsVibrator();

    void Awake() override;
    void OnDestroy() override;

    void ShortVibrate();
    void LongVibrate();
    void AndroidVibrate(long milliseconds);
};
