#pragma once
// The framework's scene-loading wrapper: loads by name and names the active scene.

#include <memory>
#include <string>

#include "engine/core/SceneManager.h"

namespace VeskoFramework {

class SceneManager {
public:
    static SceneManager& Instance();

    // Loads the named scene at once (it is live from the start of the next frame). A
    // scene that is not in the build list is logged as an error and nothing loads.
    void LoadScene(const std::string& name, engine::LoadSceneMode mode = engine::LoadSceneMode::Single);
    // Starts loading the named scene in the background and returns its progress handle;
    // null, with the error logged, for a scene that is not in the build list.
    std::shared_ptr<engine::SceneLoadOperation> LoadSceneAsync(
        const std::string& name, engine::LoadSceneMode mode = engine::LoadSceneMode::Single);
    // The name of the active scene.
    std::string GetCurSceneName() const;
};

}  // namespace VeskoFramework
