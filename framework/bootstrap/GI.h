#pragma once
// The framework's global facade: one place to reach its singletons. The first use of GI
// in a process runs the framework's start-up, which creates the singletons in a fixed
// order between its start and end log lines.

namespace engine {
class Camera;
}

namespace VeskoFramework {

class CoroutineManager;
class TimerManager;
class SceneManager;
class HttpManager;
class DialogManager;
class AlertManager;
class LanguageManager;
class ISpriteManager;
class IGantObjectPoolManager;
class AssetsManager;

class GI {
public:
    GI() = delete;

    static CoroutineManager& GCoroutine();
    static TimerManager& Timer();
    static VeskoFramework::SceneManager& SceneManager();
    static HttpManager& Http();
    // The framework's UI camera; its first use creates it even when the canvases do not
    // render through it.
    static engine::Camera* Camera();
    static DialogManager& DialogMgr();
    // Two names for the one alert manager.
    static AlertManager& Alert();
    static AlertManager& AlertMgr();
    static LanguageManager& Language();
    static ISpriteManager& Sprite();
    static IGantObjectPoolManager& PoolMgr();
    static AssetsManager& Assets();

    // Creates the persistent scene object "AudioManager", once per process. Called by
    // the GameLoader.
    static void Init();

private:
    // Runs the start-up once per process. When a singleton's constructor throws, the
    // error reaches the first user, and every later use fails with it.
    static void StaticInit();
};

}  // namespace VeskoFramework
