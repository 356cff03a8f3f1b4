#pragma once
// Registers by name the component types that scene and template files may name:
// the engine's own. Called where a runtime starts (the game, the tests' main, the
// benchmarks, the fuzz targets); a second call does nothing.

namespace engine {

void RegisterTypes();

}  // namespace engine
