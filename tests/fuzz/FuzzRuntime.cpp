/*
 * Builds one engine runtime on first use, with its own temporary data folder, and returns it to
 * every caller until the process exits.
 */
#include "FuzzRuntime.h"

#include <unistd.h>

#include <memory>
#include <string>

#include "engine/RegisterTypes.h"

namespace vesko::fuzz {

namespace {
struct Holder {
    std::filesystem::path dataDir;
    std::unique_ptr<engine::Runtime> runtime;
    Holder() {
        // The process id keeps fuzzers running side by side out of each other's folder.
        dataDir = std::filesystem::temp_directory_path() / ("vesko-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(dataDir);
        engine::RuntimeOptions o;
        o.console = false;
        o.dataDir = dataDir;
        o.resourcesDir = VESKO_SOURCE_DIR "/resources";
        engine::RegisterTypes();
        runtime = std::make_unique<engine::Runtime>(o);
    }
    ~Holder() {
        // The runtime goes before the folder it was given. The error code keeps a failed removal
        // from throwing out of the destructor.
        runtime.reset();
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
};
}  // namespace

engine::Runtime& SharedRuntime() {
    static Holder holder;
    return *holder.runtime;
}

}  // namespace vesko::fuzz
