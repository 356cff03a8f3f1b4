#pragma once
// Registers, by name, the component types scene and template files can name: the game's component types
// and those of every layer below. Called once where a runtime starts (the game, the tests'
// main, benchmarks, fuzz targets); calling it again does nothing.

namespace game {

void RegisterTypes();

}  // namespace game
