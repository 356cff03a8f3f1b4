/*
 * Finds packaged files under a root by trying extensions in order, and turns them into typed
 * resources or template objects. A load looks in its cache first, then needs a loader, then
 * locates the file and stores what the loader returns. Locate records the file it found in
 * located_, while Find changes nothing in the store. Typed resources stay alive through the cache;
 * templates are held by weak handles, and loading a new one needs SetTemplateLoader to have been
 * called.
 */
#include "engine/core/Resources.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

namespace engine {

std::string ReadFileBytes(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    // A directory can be opened read-only, so it has to be refused by its mode.
    if (fd < 0 || ::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        if (fd >= 0) ::close(fd);
        throw ResourceError("Cannot open " + file.string());
    }
    // One read of the size the file has; anything that is not a regular file (or grew
    // meanwhile) is read on to its end.
    std::string bytes;
    size_t have = 0;
    // The spare byte leaves room for the read that reports the end: a 100-byte file gets 101
    // bytes, the first read can take 100 and the next returns 0 without growing the buffer.
    if (S_ISREG(st.st_mode)) bytes.resize(static_cast<size_t>(st.st_size) + 1);
    for (;;) {
        // A read into no space would return 0 and pass for the end of the file, so a full buffer
        // grows first: 0 to 4096, then 8192.
        if (have == bytes.size()) bytes.resize(std::max<size_t>(bytes.size() * 2, 4096));
        const ssize_t got = ::read(fd, bytes.data() + have, bytes.size() - have);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            ::close(fd);
            throw ResourceError("Cannot read " + file.string());
        }
        if (got == 0) break;
        have += static_cast<size_t>(got);
    }
    ::close(fd);
    bytes.resize(have);
    return bytes;
}

ResourceStore::ResourceStore(std::filesystem::path root) : root_(std::move(root)) {
    RegisterLoader<TextAsset>({".txt", ".json", ".bytes", ".csv", ".xml", ".html", ".htm"},
                              [](const std::filesystem::path& f, const std::string& p) {
                                  auto t = std::make_shared<TextAsset>();
                                  t->name = std::filesystem::path(p).filename().string();
                                  t->bytes = ReadFileBytes(f);
                                  return t;
                              });
}

namespace {

// The file for `path` under `root` with the first of `exts` that is there; `ext` says which.
std::optional<std::filesystem::path> FindFile(const std::filesystem::path& root, const std::string& path,
                                              const std::vector<std::string>& exts, const std::string** ext) {
    if (root.empty() || path.empty()) return std::nullopt;
    // Resource paths are relative and stay inside the resources folder.
    std::filesystem::path rel(path);
    if (rel.is_absolute()) return std::nullopt;
    for (auto& part : rel)
        if (part == "..") return std::nullopt;
    // The first extension that matches wins. It is appended, not substituted, so a dot in the
    // resource name survives.
    for (auto& e : exts) {
        std::filesystem::path f = root / (path + e);
        std::error_code ec;
        if (std::filesystem::is_regular_file(f, ec)) {
            *ext = &e;
            return f;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> ResourceStore::Find(const std::string& path,
                                                         const std::vector<std::string>& exts) const {
    const std::string* ext = nullptr;
    return FindFile(root_, path, exts, &ext);
}

std::optional<std::filesystem::path> ResourceStore::Locate(const std::string& path,
                                                           const std::vector<std::string>& exts) const {
    const std::string* ext = nullptr;
    auto file = FindFile(root_, path, exts, &ext);
    if (file) located_.insert(path + *ext);
    return file;
}

std::shared_ptr<void> ResourceStore::LoadErased(std::type_index type, const std::string& path) {
    auto key = std::make_pair(type, path);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    auto lit = loaders_.find(type);
    // An unregistered type throws even if no such file exists; null is kept for a missing file.
    if (lit == loaders_.end()) throw ResourceError("No loader for the kind of resource '" + path + "'");
    auto file = Locate(path, lit->second.exts);
    // A miss is not cached, so a later call looks on disk again.
    if (!file) return nullptr;
    auto value = lit->second.fn(*file, path);
    cache_[key] = value;
    return value;
}

GameObject* ResourceStore::LoadTemplate(const std::string& path) {
    // A destroyed template's handle reads as null, so the template is loaded anew and its entry
    // overwritten below.
    if (auto it = templates_.find(path); it != templates_.end() && it->second) return it->second.get();
    if (!templateLoader_) throw ResourceError("Templates cannot be loaded: no template loader");
    auto file = LocateTemplate(path);
    if (!file) return nullptr;
    GameObject* t = templateLoader_(*file, path);
    templates_[path] = t;
    return t;
}

bool ResourceStore::HasTemplate(const std::string& path) const {
    if (auto it = templates_.find(path); it != templates_.end() && it->second) return true;
    // Goes through Locate, so merely asking adds a found file to located_.
    return LocateTemplate(path).has_value();
}

namespace {
// For "Menu", Menu.prefab.json is preferred to Menu.json.
const std::vector<std::string> kTemplateExts{".prefab.json", ".json"};
}

std::optional<std::filesystem::path> ResourceStore::LocateTemplate(const std::string& path) const {
    return Locate(path, kTemplateExts);
}

std::optional<std::filesystem::path> ResourceStore::FindTemplate(const std::string& path) const {
    return Find(path, kTemplateExts);
}

bool ResourceStore::TemplateLoaded(const std::string& path) const {
    auto it = templates_.find(path);
    return it != templates_.end() && it->second;
}

ResourceStore& Resources::Store() {
    return Runtime::Current().resources();
}

}  // namespace engine
