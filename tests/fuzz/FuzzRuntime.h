#pragma once
// One quiet runtime shared by the fuzz targets that need a world: the project's own
// resources (so templates named in inputs resolve), a data folder of its own that is
// removed when the fuzzer exits.

#include <filesystem>

#include "engine/core/Runtime.h"

namespace vesko::fuzz {

engine::Runtime& SharedRuntime();

}  // namespace vesko::fuzz
