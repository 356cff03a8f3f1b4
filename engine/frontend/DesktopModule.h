#pragma once
// The desktop front end as a module (vesko-desktop.so, next to the executable), loaded
// when a window is first asked for and kept until the process ends. The module takes the
// engine from the executable that loads it, so it only loads into an executable built
// with the same engine and its symbols exported.

#include <filesystem>
#include <memory>
#include <string>

#include "engine/frontend/FrontEnd.h"

namespace engine {

class Runtime;

// Changes whenever what crosses between the executable and the module changes (the entry
// point's signature, DesktopOptions, FrontEnd), so a stale module is refused, not run.
inline constexpr int kDesktopModuleAbi = 1;

class DesktopModule {
public:
    // Where the module is looked for: beside the running executable, never a path from the
    // environment or the working folder.
    static std::filesystem::path Path();
    // Loads the module; false, with the reason in `error`, when it is absent, cannot be
    // loaded (a library it needs is missing) or was built for another engine.
    static bool Available(std::string* error = nullptr);
    // A window on `runtime`, its driver and audio installed; throws std::runtime_error when
    // the module is not available or there is no display (before touching the runtime).
    static std::unique_ptr<FrontEnd> Create(Runtime& runtime, const DesktopOptions& options);
};

}  // namespace engine

// The module's entry points, looked up by name.
extern "C" {
using VeskoDesktopAbiFn = int();
// A new front end, or null with the reason in *error.
using VeskoDesktopCreateFn = engine::FrontEnd*(engine::Runtime* runtime,
                                               const engine::DesktopOptions* options, std::string* error);
}
