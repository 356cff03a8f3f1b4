#include "game/sound/VibrationManager.h"

#include <string>

#include "engine/core/PlayerPrefs.h"
#include "engine/core/Reflect.h"
#include "framework/utility/UtilityDebug.h"
#include "game/GameSingleton.h"
#include "sdk/android/JavaBridge.h"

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
    // Without an Android host (a build for elsewhere) there is nothing to vibrate. A host's
    // failure reaches the caller; the handles are released when they go out of scope.
    std::shared_ptr<VeskoSDK::JavaBridge> bridge = VeskoSDK::JavaBridge::Current();
    if (!bridge) return;
    const VeskoSDK::JavaValue activity =
        bridge->GetStaticField(VeskoSDK::JavaHost::Player, "currentActivity", "Landroid/app/Activity;");
    const VeskoSDK::JavaValue vibrator =
        bridge->Call(std::get<VeskoSDK::JavaRef>(activity), "getSystemService",
                     "(Ljava/lang/String;)Ljava/lang/Object;", {std::string("vibrator")});
    const auto* handle = std::get_if<VeskoSDK::JavaRef>(&vibrator);
    if (!handle || !*handle) return;
    bridge->Call(*handle, "vibrate", "(J)V", {static_cast<int64_t>(milliseconds)});
}
