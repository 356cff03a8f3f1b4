#pragma once
// Packaged resources by extension-less path ("BuildParameter", "Scenes/Splash",
// "SDKPrefabs/Privacy/PrivacyLSPanel"): the loader finds the file by kind and
// caches what it loaded. Modules add kinds with RegisterLoader.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class GameObject;

// A text or binary resource (.txt, .json, .bytes, .csv, .xml).
struct TextAsset {
    std::string name;
    std::string bytes;  // the file's bytes; text() is the same as UTF-8
    const std::string& text() const { return bytes; }
};

struct ResourceError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class ResourceStore {
public:
    using LoadFn =
        std::function<std::shared_ptr<void>(const std::filesystem::path& file, const std::string& path)>;

    explicit ResourceStore(std::filesystem::path root);

    const std::filesystem::path& root() const { return root_; }
    // The file for an extension-less path among the given extensions, if present.
    std::optional<std::filesystem::path> Locate(const std::string& path,
                                                const std::vector<std::string>& exts) const;
    // Locate without noting the file among those this session's play depends on, for
    // looking ahead from another thread (the one use that notes it comes later, here).
    std::optional<std::filesystem::path> Find(const std::string& path,
                                              const std::vector<std::string>& exts) const;
    // The file of the template at `path` (Find's rule), and whether it is loaded already.
    std::optional<std::filesystem::path> FindTemplate(const std::string& path) const;
    bool TemplateLoaded(const std::string& path) const;

    // Adds a kind: files with these extensions load as T through fn.
    template <class T>
    void RegisterLoader(
        std::vector<std::string> exts,
        std::function<std::shared_ptr<T>(const std::filesystem::path&, const std::string&)> fn) {
        loaders_[typeid(T)] = {std::move(exts), [fn](const std::filesystem::path& f, const std::string& p) {
                                   return std::static_pointer_cast<void>(fn(f, p));
                               }};
    }

    // Null when the resource is absent; throws ResourceError when it exists but cannot be read.
    template <class T>
    std::shared_ptr<T> Load(const std::string& path) {
        return std::static_pointer_cast<T>(LoadErased(typeid(T), path));
    }
    // Templates (prefabs) load as template objects owned by the world.
    GameObject* LoadTemplate(const std::string& path);
    // Whether a template is there to load (already loaded, or its file present), without
    // reading it.
    bool HasTemplate(const std::string& path) const;
    void SetTemplateLoader(std::function<GameObject*(const std::filesystem::path&, const std::string&)> fn) {
        templateLoader_ = std::move(fn);
    }

    void UnloadUnused() { cache_.clear(); }

    // Every file Locate has found so far, relative to the root: what this session's play
    // depends on of the packaged data (a replay's build identity digests them).
    const std::set<std::string>& located() const { return located_; }

private:
    std::optional<std::filesystem::path> LocateTemplate(const std::string& path) const;
    std::shared_ptr<void> LoadErased(std::type_index type, const std::string& path);

    struct Loader {
        std::vector<std::string> exts;
        LoadFn fn;
    };
    std::filesystem::path root_;
    std::map<std::type_index, Loader> loaders_;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> cache_;
    std::function<GameObject*(const std::filesystem::path&, const std::string&)> templateLoader_;
    std::map<std::string, Ref<GameObject>> templates_;  // weak: a template may be destroyed
    mutable std::set<std::string> located_;
};

// The current runtime's resources, as game code loads them.
struct Resources {
    template <class T>
    static std::shared_ptr<T> Load(const std::string& path) {
        return Store().Load<T>(path);
    }
    static GameObject* LoadTemplate(const std::string& path) { return Store().LoadTemplate(path); }
    static ResourceStore& Store();
};

// Reads a whole file; throws ResourceError naming it on failure.
std::string ReadFileBytes(const std::filesystem::path& file);

}  // namespace engine
