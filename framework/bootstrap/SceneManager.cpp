#include "framework/bootstrap/SceneManager.h"

#include <stdexcept>

#include "engine/core/Runtime.h"
#include "framework/utility/UtilityDebug.h"

namespace VeskoFramework {

SceneManager& SceneManager::Instance() {
    return engine::Runtime::Current().Singleton<SceneManager>();
}

// The engine refuses a scene outside the build list by throwing; callers of the framework
// are told through the log instead, as everywhere across a service boundary.
void SceneManager::LoadScene(const std::string& name, engine::LoadSceneMode mode) {
    try {
        engine::SceneManager::LoadScene(name, mode);
    } catch (const std::invalid_argument& e) {
        Utility::Debug::LogErrorFM(std::string("SceneManager.LoadScene.fail ") + e.what());
    }
}

std::shared_ptr<engine::SceneLoadOperation> SceneManager::LoadSceneAsync(const std::string& name,
                                                                         engine::LoadSceneMode mode) {
    try {
        return engine::SceneManager::LoadSceneAsync(name, mode);
    } catch (const std::invalid_argument& e) {
        Utility::Debug::LogErrorFM(std::string("SceneManager.LoadSceneAsync.fail ") + e.what());
        return nullptr;
    }
}

std::string SceneManager::GetCurSceneName() const {
    return engine::SceneManager::GetActiveScene().name;
}

}  // namespace VeskoFramework
