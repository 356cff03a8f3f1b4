/*
 * Builds runtime options and a minimal resources folder for engine tests, and steps a runtime
 * frame by frame until a condition holds.
 */
#include "TestRuntime.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <thread>

#include "TestFiles.h"

namespace vesko::test {

engine::RuntimeOptions QuietOptions(const std::filesystem::path& dataDir) {
    engine::RuntimeOptions o;
    o.console = false;
    // A folder passed in is used as it is, so two runtimes given the same one share their data.
    o.dataDir = dataDir.empty() ? TempDir("vesko-data") : dataDir;
    o.resourcesDir = VESKO_SOURCE_DIR "/resources";
    return o;
}

std::filesystem::path SceneResources(const std::string& prefix, const std::vector<std::string>& scenes) {
    auto res = TempDir(prefix);
    WriteFile(res / "ProjectSettings.json", nlohmann::json{{"scenes", scenes}}.dump());
    for (auto& name : scenes)
        WriteFile(res / "Scenes" / (name + ".json"),
                  nlohmann::json{{"objects", {{{"name", "in" + name}}}}}.dump());
    return res;
}

bool StepUntil(engine::Runtime& rt, const std::function<bool()>& done, double realSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    while (!done()) {
        // The condition is tested before the deadline, so one that already holds returns true
        // without a step, even with zero seconds.
        if (std::chrono::steady_clock::now() > deadline) return false;
        rt.Step(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
}

}  // namespace vesko::test
