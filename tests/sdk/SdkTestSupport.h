#pragma once

#include "TestFiles.h"
// What the SDK tests share: private folders, a quiet runtime on a data folder of the
// test's choosing (the same folder again is a second start-up of the same device), and
// a fixed clock.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/DateTime.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace sdktest {

using vesko::test::TempDir;
inline void Write(const std::filesystem::path& file, const std::string& text) {
    vesko::test::WriteFile(file, text);
}

// A runtime with the packaged resources (or `resources`), its log captured, and the
// clock stopped at `utcNow`.
struct Process {
    explicit Process(const std::filesystem::path& dataDir, const engine::DateTime& utcNow = DefaultNow(),
                     const std::filesystem::path& resources = {});
    ~Process();
    static engine::DateTime DefaultNow() {
        return engine::DateTime(2024, 5, 1, 9, 0, 0, 0, engine::DateTimeKind::Utc);
    }

    std::vector<std::string> Lines(const std::string& prefix) const;

    std::unique_ptr<engine::Runtime> rt;
    std::unique_ptr<engine::LogCapture> log;
    engine::DateTime now;
};

}  // namespace sdktest
