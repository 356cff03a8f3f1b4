/*
 * Each accessor runs StaticInit before it hands out a singleton, so whichever is called first in
 * the process starts the whole framework. StaticInit and Init share one StartUp record held by the
 * current Runtime, which remembers whether start-up began, whether it failed and with what
 * message, and whether the audio object was made. Init goes through the same start-up and then
 * adds the audio object, which the accessors alone do not create.
 */
#include "framework/bootstrap/GI.h"

#include <stdexcept>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Guard.h"
#include "engine/core/Runtime.h"
#include "framework/alert/AlertManager.h"
#include "framework/assets/AssetsManager.h"
#include "framework/audio/AudioManager.h"
#include "framework/bootstrap/CameraManager.h"
#include "framework/bootstrap/FrameworkConfig.h"
#include "framework/bootstrap/SceneManager.h"
#include "framework/dialog/DialogManager.h"
#include "framework/http/HttpManager.h"
#include "framework/language/LanguageManager.h"
#include "framework/language/SpriteManager.h"
#include "framework/routines/CoroutineManager.h"
#include "framework/routines/TimerManager.h"
#include "framework/ui/GantObjectPoolManager.h"
#include "framework/utility/UtilityDebug.h"

namespace VeskoFramework {
namespace {
struct StartUp {
    bool started = false;
    bool failed = false;
    std::string error;
    bool audioCreated = false;  // GI.Init has run in this process
};
}  // namespace

void GI::StaticInit() {
    // The failure test must come before the started test: after a failed start both flags are set,
    // and testing started first would let later callers pass as if start-up had succeeded.
    StartUp& s = engine::Runtime::Current().Singleton<StartUp>();
    if (s.failed) throw std::runtime_error("The framework failed to start: " + s.error);
    if (s.started) return;
    // Set before the singletons are built, so a constructor that itself reaches for GI finds
    // start-up under way and returns here instead of running the whole list again.
    s.started = true;
    try {
        Utility::Debug::LogFM("VKFramework Init Start Version: " + FrameworkConfig::Version());
        CoroutineManager::Instance();
        TimerManager::Instance();
        VeskoFramework::SceneManager::Instance();
        HttpManager::Instance();
        // Without this setting the camera manager is left out here and is first requested by
        // Camera().
        if (FrameworkConfig::UseFMCamera()) CameraManager::Instance();
        DialogManager::Instance();
        AlertManager::Instance();
        LanguageManager::Instance();
        GantObjectPoolManager::Instance();
        SpriteManager::Instance();
        AssetsManager::Instance();
        Utility::Debug::LogFM("VKFramework Init Completed");
    } catch (...) {
        s.failed = true;
        // Only the text is kept for later callers; the first one gets the original exception
        // through the rethrow.
        s.error = engine::CurrentExceptionMessage();
        throw;
    }
}

CoroutineManager& GI::GCoroutine() {
    StaticInit();
    return CoroutineManager::Instance();
}

TimerManager& GI::Timer() {
    StaticInit();
    return TimerManager::Instance();
}

VeskoFramework::SceneManager& GI::SceneManager() {
    StaticInit();
    return VeskoFramework::SceneManager::Instance();
}

HttpManager& GI::Http() {
    StaticInit();
    return HttpManager::Instance();
}

IGantObjectPoolManager& GI::PoolMgr() {
    StaticInit();
    return GantObjectPoolManager::Instance();
}

AssetsManager& GI::Assets() {
    StaticInit();
    return AssetsManager::Instance();
}

engine::Camera* GI::Camera() {
    StaticInit();
    return CameraManager::Instance().FMCamera();
}

DialogManager& GI::DialogMgr() {
    StaticInit();
    return DialogManager::Instance();
}

AlertManager& GI::Alert() {
    StaticInit();
    return AlertManager::Instance();
}

AlertManager& GI::AlertMgr() {
    // Start-up is checked inside Alert(), so no call to StaticInit is needed here.
    return Alert();
}

LanguageManager& GI::Language() {
    StaticInit();
    return LanguageManager::Instance();
}

ISpriteManager& GI::Sprite() {
    StaticInit();
    return SpriteManager::Instance();
}

void GI::Init() {
    StaticInit();
    // Once per process, like the start-up above: a second GameLoader must not bring a
    // second audio manager.
    StartUp& s = engine::Runtime::Current().Singleton<StartUp>();
    // This flag is separate from started because an accessor may have run start-up long before
    // Init is called, and the audio object must still be made then.
    if (s.audioCreated) return;
    s.audioCreated = true;
    // The audio manager's component lives on this object and keeps it across scene loads.
    engine::GameObject* audio = engine::GameObject::Create("AudioManager");
    engine::DontDestroyOnLoad(audio);
    audio->AddComponent<AudioManager>();
}

}  // namespace VeskoFramework
