#pragma once
// Runtime options shared by the benchmarks: quiet, with a data folder of their own.

#include <filesystem>

#include "engine/RegisterTypes.h"
#include "engine/core/Runtime.h"

namespace benchsupport {

// Every benchmark's runtime starts here, so the engine's types are registered here too.
inline engine::RuntimeOptions BenchOptions() {
    engine::RegisterTypes();
    engine::RuntimeOptions o;
    o.console = false;
    o.dataDir = std::filesystem::temp_directory_path() / "vesko-bench-data";
    return o;
}

}  // namespace benchsupport
