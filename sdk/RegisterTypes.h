#pragma once
// Registers by name the component types that scene and template files may name:
// the SDK's, after those of the layers below. Called where a
// runtime starts (the game, the tests' main, the benchmarks, the fuzz targets); a second
// call does nothing.

namespace VeskoSDK {

void RegisterTypes();

}  // namespace VeskoSDK
