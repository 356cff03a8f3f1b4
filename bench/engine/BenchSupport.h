#pragma once
// Runtime options shared by the benchmarks: quiet, with a data folder of their own.

#include <filesystem>

#include "engine/core/Runtime.h"

namespace benchsupport {

inline engine::RuntimeOptions BenchOptions() {
    engine::RuntimeOptions o;
    o.console = false;
    o.dataDir = std::filesystem::temp_directory_path() / "vesko-bench-data";
    return o;
}

}  // namespace benchsupport
