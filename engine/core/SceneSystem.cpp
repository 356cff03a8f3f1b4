/*
 * Turns requests to load or unload scenes into entries of one queue, which ProcessPending works
 * off from the front. A load entry passes through Read, which finds and parses the file, and then
 * Activate, which builds the objects, swaps out old scenes, wakes the new ones and calls the
 * loaded handlers. Callers hold a shared operation object that the queue completes when their
 * entry is done. LoadFile skips the queue but shares Activate. The SceneManager functions at the
 * end forward to the current Runtime's SceneSystem and World and keep no state of their own.
 */
#include "engine/core/SceneSystem.h"

#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/core/Guard.h"
#include "engine/core/JsonReader.h"
#include "engine/core/ObjectCloner.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneSerializer.h"
#include "engine/core/World.h"

namespace engine {

namespace {
class UnloadOperation : public AsyncOperation {
public:
    void Done() { Complete(); }
};
}  // namespace

SceneSystem::SceneSystem(World& world, ResourceStore& resources, const ProjectSettings& settings)
    : world_(world), resources_(resources), settings_(settings) {}

std::shared_ptr<SceneLoadOperation> SceneSystem::Request(const std::string& name, int buildIndex,
                                                         LoadSceneMode mode, bool async) {
    // Nothing is read here, so a missing or malformed file shows up only when the queue reaches
    // the entry.
    Pending p;
    p.op = std::make_shared<SceneLoadOperation>();
    p.name = name;
    p.buildIndex = buildIndex;
    // A resource path without extension, such as "Scenes/Menu" for "Menu"; Read replaces it with
    // the path of the file it found.
    p.path = "Scenes/" + name;
    p.mode = mode;
    p.async = async;
    pending_.push_back(std::move(p));
    // p has been moved from, so the operation is taken from the queued entry.
    return pending_.back().op;
}

std::shared_ptr<SceneLoadOperation> SceneSystem::Request(int buildIndex, LoadSceneMode mode, bool async) {
    const auto& list = settings_.buildScenes();
    // With three scenes in the list, 0 to 2 pass and 3 throws at once, to the caller, with nothing
    // queued.
    if (buildIndex < 0 || buildIndex >= static_cast<int>(list.size()))
        throw std::invalid_argument(
            "Scene with build index " + std::to_string(buildIndex) +
            " couldn't be loaded because it has not been added to the build settings (" +
            std::to_string(list.size()) + " scenes)");
    return Request(list[buildIndex], buildIndex, mode, async);
}

std::shared_ptr<SceneLoadOperation> SceneSystem::Request(const std::string& name, LoadSceneMode mode,
                                                         bool async) {
    int index = settings_.SceneIndex(name);
    if (index < 0)
        throw std::invalid_argument(
            "Scene '" + name + "' couldn't be loaded because it has not been added to the build settings");
    return Request(name, index, mode, async);
}

// The name is not checked here. A set `unload` marks the entry as an unload, and its `op` stays
// null, so ProcessPending must test `unload` before it touches `op`.
std::shared_ptr<AsyncOperation> SceneSystem::Unload(const std::string& name) {
    Pending p;
    p.name = name;
    auto op = std::make_shared<UnloadOperation>();
    p.unload = op;
    pending_.push_back(std::move(p));
    return op;
}

void SceneSystem::Read(Pending& p) {
    auto file = resources_.Locate(p.path, {".json"});
    if (!file)
        throw SceneFileError("Scene file for '" + p.name +
                             "' not found: " + (resources_.root() / p.path).string() + ".json");
    std::string text = ReadFileBytes(*file);
    try {
        p.doc = JsonReader::ParseOrdered(text, file->string());
    } catch (const JsonReadError& e) {
        throw SceneFileError(e.what());
    }
    p.path = file->string();
    p.read = true;
    // Progress stays here while allowSceneActivation holds the load back; the next change made
    // here is Complete().
    p.op->SetProgress(0.9f);
}

void SceneSystem::Activate(Pending& p, bool throwOverCap) {
    // Build first: bad scene data leaves the scenes that are loaded as they were.
    SceneData* scene = world_.CreateScene(p.name, p.path, p.buildIndex);
    std::vector<GameObject*> roots;
    {
        // The budget spans only the build: it ends with this block, before Awaken. Its exceeded()
        // tells a scene that is too large from one with broken data, which is rethrown.
        ObjectCloner::SceneLoadBudget budget(p.name);
        try {
            roots = SceneSerializer::Build(p.doc, p.path, scene);
        } catch (const std::exception& e) {
            world_.RemoveScene(scene);
            if (!budget.exceeded()) throw;
            // Data too large to build, not broken data: the game goes on without it.
            std::string error = "Scene '" + p.name + "' was not loaded: " + e.what();
            if (throwOverCap) throw SceneFileError(error);
            Runtime::Current().log().Error(error);
            p.op->error_ = std::move(error);
            p.doc = {};
            // The operation completes even though it failed, so a caller has to look at its error.
            // The return skips the sceneLoaded handlers and leaves the old scenes in place.
            p.op->Complete();
            return;
        } catch (...) {
            world_.RemoveScene(scene);
            throw;
        }
    }
    World::Batch batch(world_);
    // The new scene is active before the old ones go: what their OnDestroy creates lands in it.
    if (p.mode == LoadSceneMode::Single || !world_.activeScene()) world_.SetActiveScene(scene);
    if (p.mode == LoadSceneMode::Single) {
        // Collected first, because removing a scene while looping over the world's list would
        // disturb the iteration.
        std::vector<SceneData*> old;
        for (auto& s : world_.scenes())
            if (s.get() != world_.dontDestroyScene() && s.get() != scene) old.push_back(s.get());
        for (SceneData* s : old) world_.RemoveScene(s);
    }
    // Every object of the scene exists (and is found) before the first Awake.
    world_.Awaken(roots);
    // Completed after Awaken, so the scene's objects are awake by then; the sceneLoaded handlers
    // come last.
    p.op->Complete();
    Scene s = ToScene(scene);
    // Iterates over a copy, since a handler may add or remove handlers. One removed during this
    // loop is still called this time.
    auto handlers = loaded_;
    for (auto& handler : handlers) Guard("sceneLoaded handler", [&] { handler.second(s, p.mode); });
}

// If A is requested async and then B is not, the first call reads A and returns; the next
// activates A, then reads and activates B. Requests made while a scene activates join the end of
// the queue and can run in the same call.
void SceneSystem::ProcessPending() {
    // Loads run in the order asked for; a held-back async load holds the ones after it.
    while (!pending_.empty()) {
        Pending& p = pending_.front();
        if (p.unload) {
            for (auto& s : world_.scenes())
                if (s->name == p.name && s.get() != world_.dontDestroyScene()) {
                    world_.RemoveScene(s.get());
                    // Only the first scene of that name goes, and the loop must stop because the
                    // list has changed.
                    break;
                }
            // The cast holds because only Unload sets this field. The operation completes even
            // when no scene had the name.
            static_cast<UnloadOperation*>(p.unload.get())->Done();
            pending_.pop_front();
            continue;
        }
        if (!p.read) {
            Read(p);
            // A background load shows its progress for a frame before it can activate.
            if (p.async) return;
        }
        // The entry stays at the front with its parsed document, and `read` keeps later calls from
        // reading the file again.
        if (!p.op->allowSceneActivation) return;
        // Taken off the queue before activation, so that an exception or a new request from the
        // scene's code meets a queue without this entry.
        Pending done = std::move(p);
        pending_.pop_front();
        Activate(done, false);
    }
}

// The scene's name is the file's stem, "Test" for "levels/Test.json", and its build index stays
// -1. Activate needs an operation to complete, hence the one made here that nobody else sees.
Scene SceneSystem::LoadFile(const std::string& file, LoadSceneMode mode) {
    Pending p;
    p.op = std::make_shared<SceneLoadOperation>();
    p.name = std::filesystem::path(file).stem().string();
    p.path = file;
    p.mode = mode;
    std::string text = ReadFileBytes(file);
    try {
        p.doc = JsonReader::ParseOrdered(text, file);
    } catch (const JsonReadError& e) {
        throw SceneFileError(e.what());
    }
    p.read = true;
    Activate(p, true);
    return ToScene(world_.activeScene());
}

Scene SceneSystem::ToScene(const SceneData* s) const {
    if (!s) return {};
    return Scene{s->handle, s->name, s->path, s->buildIndex};
}

int SceneSystem::AddLoaded(std::function<void(Scene, LoadSceneMode)> handler) {
    // Ids count up and are not reused, so an old id cannot remove a later handler.
    loaded_.emplace_back(nextId_, std::move(handler));
    return nextId_++;
}

void SceneSystem::RemoveLoaded(int id) {
    std::erase_if(loaded_, [id](auto& h) { return h.first == id; });
}

// --- the static facade ---

namespace SceneManager {
static SceneSystem& S() {
    return Runtime::Current().scenes();
}
// Returns with the load only queued; the current scenes stay until ProcessPending runs.
void LoadScene(const std::string& name, LoadSceneMode mode) {
    S().Request(name, mode, false);
}
void LoadScene(int buildIndex, LoadSceneMode mode) {
    S().Request(buildIndex, mode, false);
}
std::shared_ptr<SceneLoadOperation> LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
    return S().Request(name, mode, true);
}
std::shared_ptr<SceneLoadOperation> LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
    return S().Request(buildIndex, mode, true);
}
std::shared_ptr<AsyncOperation> UnloadSceneAsync(const std::string& name) {
    return S().Unload(name);
}
Scene GetActiveScene() {
    return S().ToScene(Runtime::Current().world().activeScene());
}
bool SetActiveScene(const Scene& scene) {
    // Matched by handle, as several loaded scenes may share a name. A scene no longer loaded, or
    // the dontDestroyScene, gives false.
    for (auto& s : Runtime::Current().world().scenes())
        if (s->handle == scene.handle && s.get() != Runtime::Current().world().dontDestroyScene()) {
            Runtime::Current().world().SetActiveScene(s.get());
            return true;
        }
    return false;
}
Scene GetSceneByName(const std::string& name) {
    for (auto& s : Runtime::Current().world().scenes())
        if (s->name == name && s.get() != Runtime::Current().world().dontDestroyScene())
            return S().ToScene(s.get());
    return {};
}
Scene GetSceneAt(int index) {
    int i = 0;
    for (auto& s : Runtime::Current().world().scenes()) {
        // The dontDestroyScene takes no index: with it, A and B in the list, index 1 is B.
        if (s.get() == Runtime::Current().world().dontDestroyScene()) continue;
        if (i++ == index) return S().ToScene(s.get());
    }
    throw std::out_of_range("SceneManager.GetSceneAt: index out of range");
}
int sceneCount() {
    // Leaves out the dontDestroyScene, which must therefore be in the list, so that valid
    // GetSceneAt indices run from 0 to this count less one.
    return static_cast<int>(Runtime::Current().world().scenes().size()) - 1;
}
int sceneCountInBuildSettings() {
    return static_cast<int>(Runtime::Current().settings().buildScenes().size());
}
int AddSceneLoaded(std::function<void(Scene, LoadSceneMode)> h) {
    return S().AddLoaded(std::move(h));
}
void RemoveSceneLoaded(int id) {
    S().RemoveLoaded(id);
}
}  // namespace SceneManager

}  // namespace engine
