#pragma once

#include "TestFiles.h"
// What the SDK tests share: private folders, a quiet runtime on a data folder of the
// test's choosing (the same folder again is a second start-up of the same device), and
// a fixed clock.

#include <filesystem>
#include <functional>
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

// "http://127.0.0.1:PORT/" of a loopback port nothing listens on.
std::string ClosedBaseUrl();

// A runtime with the packaged resources (or `resources`), its log captured, and the
// clock stopped at `utcNow`. The SDK's servers point at a closed loopback port, so that
// no test reaches whatever may run on the shipped address; a test that wants a server
// sets FrameworkConfig::BaseUrl. The Android platform reaches the desktop host, which logs
// in to that same server.
struct Process {
    explicit Process(const std::filesystem::path& dataDir, const engine::DateTime& utcNow = DefaultNow(),
                     const std::filesystem::path& resources = {});
    ~Process();
    static engine::DateTime DefaultNow() {
        return engine::DateTime(2024, 5, 1, 9, 0, 0, 0, engine::DateTimeKind::Utc);
    }

    std::vector<std::string> Lines(const std::string& prefix) const;
    // Runs frames of 1/60 s until `done` holds or a few seconds of real time have passed
    // (network answers arrive in later frames); returns whether it held.
    bool StepUntil(const std::function<bool()>& done, double realSeconds = 5);

    std::unique_ptr<engine::Runtime> rt;
    std::unique_ptr<engine::LogCapture> log;
    engine::DateTime now;
};

}  // namespace sdktest
