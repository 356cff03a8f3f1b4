#pragma once
// Files and folders for tests: a fresh folder per call, and whole-file writes.

#include <filesystem>
#include <string>

namespace vesko::test {

// A new empty folder under the system's temporary folder, unique within this process.
std::filesystem::path TempDir(const std::string& prefix);

// Writes `text` to `file`, creating its folders.
void WriteFile(const std::filesystem::path& file, const std::string& text);

}  // namespace vesko::test
