#pragma once
// Loading scenes by name or build index, as game code asks for it.

#include <functional>
#include <memory>
#include <string>

#include "engine/core/AsyncOperation.h"
#include "engine/core/Scene.h"

namespace engine {

enum class LoadSceneMode { Single, Additive };

// A background scene load: progress reaches 0.9 when the scene is read, and stays
// there until allowSceneActivation; the scene becomes live at the next frame's start.
class SceneLoadOperation : public AsyncOperation {
public:
    // Empty unless the load failed (the operation is done and the scene not loaded).
    const std::string& error() const { return error_; }

private:
    friend class SceneSystem;
    std::string error_;
    using AsyncOperation::Complete;
    using AsyncOperation::SetProgress;
};

namespace SceneManager {
// Completes at the start of the next frame.
void LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
void LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
std::shared_ptr<SceneLoadOperation> LoadSceneAsync(const std::string& name,
                                                   LoadSceneMode mode = LoadSceneMode::Single);
std::shared_ptr<SceneLoadOperation> LoadSceneAsync(int buildIndex,
                                                   LoadSceneMode mode = LoadSceneMode::Single);
std::shared_ptr<AsyncOperation> UnloadSceneAsync(const std::string& name);
Scene GetActiveScene();
bool SetActiveScene(const Scene& scene);
Scene GetSceneByName(const std::string& name);
Scene GetSceneAt(int index);
int sceneCount();
int sceneCountInBuildSettings();
// The sceneLoaded event: returns an id for RemoveSceneLoaded.
int AddSceneLoaded(std::function<void(Scene, LoadSceneMode)> handler);
void RemoveSceneLoaded(int id);
}  // namespace SceneManager

}  // namespace engine
