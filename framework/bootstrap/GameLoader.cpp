/*
 * Connects the engine's callbacks to the framework: Awake starts it through GI, and the other
 * callbacks each invoke the matching FrameworkEvent delegate. An event without subscribers needs
 * no check here, since Invoke returns at once on an empty list.
 */
#include "framework/bootstrap/GameLoader.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "framework/bootstrap/FrameworkEvent.h"
#include "framework/bootstrap/GI.h"

namespace VeskoFramework {

VESKO_REGISTER(GameLoader);

void GameLoader::Awake() {
    if (!_isInit) {
        GI::Init();
        // Set only after GI::Init returns, so isInit stays false when the bootstrap throws.
        _isInit = true;
    }
    engine::DontDestroyOnLoad(gameObject());
}

void GameLoader::Update() {
    FrameworkEvent::MonoUpdate().Invoke();
}

void GameLoader::FixedUpdate() {
    FrameworkEvent::MonoFixedUpdate().Invoke();
}

void GameLoader::LateUpdate() {
    FrameworkEvent::MonoLateUpdate().Invoke();
}

void GameLoader::OnApplicationPause(bool pause) {
    FrameworkEvent::MonoApplicationPause().Invoke(pause);
}

void GameLoader::OnApplicationQuit() {
    FrameworkEvent::MonoApplicationQuit().Invoke();
}

}  // namespace VeskoFramework
