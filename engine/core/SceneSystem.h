#pragma once
// The runtime's scene loading: the queue of requested loads, run in the scene
// activation phase at the start of each frame.

#include <deque>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/SceneManager.h"

namespace engine {

class World;
class ResourceStore;
class ProjectSettings;

class SceneSystem {
public:
    SceneSystem(World& world, ResourceStore& resources, const ProjectSettings& settings);

    // Throws std::invalid_argument for a scene that is not in the build list.
    std::shared_ptr<SceneLoadOperation> Request(const std::string& name, int buildIndex, LoadSceneMode mode,
                                                bool async);
    std::shared_ptr<SceneLoadOperation> Request(int buildIndex, LoadSceneMode mode, bool async);
    std::shared_ptr<SceneLoadOperation> Request(const std::string& name, LoadSceneMode mode, bool async);
    std::shared_ptr<AsyncOperation> Unload(const std::string& name);

    // The scene activation phase. Bad scene data throws SceneFileError: the run cannot go on.
    // A scene that would create more objects than the runtime's caps allow is not loaded:
    // its operation completes with the error (logged), the scenes loaded stay as they
    // were, and the loads after it go on.
    void ProcessPending();
    // Loads a scene file now, outside the build list (tools and tests); any failure,
    // the caps' included, throws SceneFileError.
    Scene LoadFile(const std::string& file, LoadSceneMode mode);

    Scene ToScene(const struct SceneData* s) const;
    int AddLoaded(std::function<void(Scene, LoadSceneMode)> handler);
    void RemoveLoaded(int id);

private:
    struct Pending {
        std::shared_ptr<SceneLoadOperation> op;
        std::string name;
        std::string path;
        int buildIndex = -1;
        LoadSceneMode mode = LoadSceneMode::Single;
        bool async = false;
        bool read = false;
        nlohmann::ordered_json doc;
        std::shared_ptr<AsyncOperation> unload;
    };
    void Read(Pending& p);
    // A scene past an object cap throws when `throwOverCap`, else fails its operation.
    void Activate(Pending& p, bool throwOverCap);
    World& world_;
    ResourceStore& resources_;
    const ProjectSettings& settings_;
    std::deque<Pending> pending_;
    std::vector<std::pair<int, std::function<void(Scene, LoadSceneMode)>>> loaded_;
    int nextId_ = 1;
};

}  // namespace engine
