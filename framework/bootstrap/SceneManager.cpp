#include "framework/bootstrap/SceneManager.h"

#include "engine/core/Runtime.h"

namespace VeskoFramework {

SceneManager& SceneManager::Instance() {
    return engine::Runtime::Current().Singleton<SceneManager>();
}

void SceneManager::LoadScene(const std::string& name, engine::LoadSceneMode mode) {
    engine::SceneManager::LoadScene(name, mode);
}

std::shared_ptr<engine::SceneLoadOperation> SceneManager::LoadSceneAsync(const std::string& name,
                                                                         engine::LoadSceneMode mode) {
    return engine::SceneManager::LoadSceneAsync(name, mode);
}

std::string SceneManager::GetCurSceneName() const {
    return engine::SceneManager::GetActiveScene().name;
}

}  // namespace VeskoFramework
