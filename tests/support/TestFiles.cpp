#include "TestFiles.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <stdexcept>

namespace vesko::test {

std::filesystem::path TempDir(const std::string& prefix) {
    static std::atomic<int> n{0};
    auto dir = std::filesystem::temp_directory_path() /
               (prefix + "-" + std::to_string(getpid()) + "-" + std::to_string(n++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

void WriteFile(const std::filesystem::path& file, const std::string& text) {
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace vesko::test
