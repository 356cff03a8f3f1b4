#include "game/sound/VibrationManager.h"

#include <string>

#include "engine/core/PlayerPrefs.h"
#include "engine/core/Reflect.h"
#include "framework/utility/UtilityDebug.h"
#include "game/GameSingleton.h"

VESKO_REGISTER(VibrationManager);

namespace {
const char* kVibratorKey = "Vibrator";
}

void VibrationManager::Reflect(engine::TypeBuilder<VibrationManager>& t) {
    t.Method("ShortVibrate", &VibrationManager::ShortVibrate)
        .Method("LongVibrate", &VibrationManager::LongVibrate);
}

VibrationManager* VibrationManager::Instance() {
    return GameSingleton<VibrationManager>::Get();
}

bool VibrationManager::IsVibrator() {
    return engine::PlayerPrefs::GetInt(kVibratorKey, 0) == 0;
}

void VibrationManager::Awake() {
    if (!GameSingleton<VibrationManager>::Claim(this)) return;
    if (!engine::PlayerPrefs::HasKey(kVibratorKey)) engine::PlayerPrefs::SetInt(kVibratorKey, 0);
}

void VibrationManager::OnDestroy() {
    GameSingleton<VibrationManager>::Release(this);
}

void VibrationManager::ShortVibrate() {
    if (!IsVibrator()) return;
    // The platform's default vibration has no desktop counterpart.
    AndroidVibrate(ShortVibrationDuration);
}

void VibrationManager::LongVibrate() {
    if (!IsVibrator()) return;
    AndroidVibrate(LongVibrationDuration);
}

void VibrationManager::AndroidVibrate(long milliseconds) {
    VeskoFramework::Utility::Debug::Log("VibrationManager.AndroidVibrate " + std::to_string(milliseconds));
}
