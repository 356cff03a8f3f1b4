#pragma once
// Files and folders for tests: a fresh folder per call, removed when the test process
// ends, and whole-file writes.

#include <filesystem>
#include <string>

namespace vesko::test {

// A new empty folder under the system's temporary folder, unique within this process.
// It and everything in it are removed when the process that made it exits normally
// (a forked child that exits leaves its parent's folders alone).
std::filesystem::path TempDir(const std::string& prefix);

// Writes `text` to `file`, creating its folders.
void WriteFile(const std::filesystem::path& file, const std::string& text);

}  // namespace vesko::test
