#include "TestFiles.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace vesko::test {

namespace {
// The folders this process made, removed as it exits. Tests hand their folders to
// runtimes, servers and child processes whose lifetimes do not nest neatly inside one
// scope, so the end of the process is the one moment when nothing uses them any more.
class Made {
public:
    void Add(const std::filesystem::path& dir) {
        std::lock_guard lock(mutex_);
        dirs_.push_back(dir);
    }
    ~Made() {
        if (getpid() != owner_) return;
        for (auto& dir : dirs_) {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    }

private:
    const pid_t owner_ = getpid();
    std::mutex mutex_;
    std::vector<std::filesystem::path> dirs_;
};
Made& Registry() {
    static Made made;
    return made;
}
}  // namespace

std::filesystem::path TempDir(const std::string& prefix) {
    static std::atomic<int> n{0};
    Made& made = Registry();
    auto dir = std::filesystem::temp_directory_path() /
               (prefix + "-" + std::to_string(getpid()) + "-" + std::to_string(n++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    made.Add(dir);
    return dir;
}

void WriteFile(const std::filesystem::path& file, const std::string& text) {
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace vesko::test
