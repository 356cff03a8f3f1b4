/*
 * Assembles a resources folder from generated scenes, the test's own files and links to the
 * project's remaining resource folders.
 */
#include "UiResources.h"

#include <set>

#include "TestFiles.h"
#include "TestRuntime.h"

namespace vesko::test {

std::filesystem::path UiResources(const std::string& prefix, const std::vector<std::string>& scenes,
                                  const std::map<std::string, std::string>& files) {
    namespace fs = std::filesystem;
    fs::path res = SceneResources(prefix, scenes);
    std::set<std::string> own;  // top folders the test writes itself
    // For "A/b/c.txt" this keeps "A". That folder must not be linked, or WriteFile would follow
    // the link and write into the source tree.
    for (auto& [path, text] : files) own.insert(fs::path(path).begin()->string());
    for (auto& entry : fs::directory_iterator(VESKO_SOURCE_DIR "/resources")) {
        std::string name = entry.path().filename().string();
        if (!entry.is_directory() || name == "Scenes" || own.count(name)) continue;
        fs::create_directory_symlink(entry.path(), res / name);
    }
    for (auto& [path, text] : files) WriteFile(res / path, text);
    return res;
}

}  // namespace vesko::test
