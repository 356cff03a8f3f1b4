#include "TestSupport.h"

#include <atomic>
#include <unistd.h>

namespace enginetest {

std::vector<std::string>* Recorder::journal = nullptr;

VESKO_REGISTER(Recorder);

std::filesystem::path MakeTempDir(const std::string& prefix) {
    static std::atomic<int> n{0};
    auto dir = std::filesystem::temp_directory_path() /
               (prefix + "-" + std::to_string(getpid()) + "-" + std::to_string(n++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

engine::RuntimeOptions QuietOptions(const std::filesystem::path& dataDir) {
    engine::RuntimeOptions o;
    o.console = false;
    o.dataDir = dataDir.empty() ? MakeTempDir("vesko-data") : dataDir;
    o.resourcesDir = VESKO_SOURCE_DIR "/resources";
    return o;
}

void Recorder::Update() {
    ++updates;
    Note("Update");
    if (throwInUpdate) throw std::runtime_error("boom in Update");
}

void Recorder::Note(const std::string& what) {
    if (journal) journal->push_back(gameObject()->name + "." + what);
}

std::vector<std::string> Without(const std::vector<std::string>& journal, const std::string& fragment) {
    std::vector<std::string> out;
    for (auto& j : journal)
        if (j.find(fragment) == std::string::npos) out.push_back(j);
    return out;
}

}  // namespace enginetest
