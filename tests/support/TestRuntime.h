#pragma once
// Runtime options for tests: no console output, a fresh data folder of the test's own
// (never the player's real one) and the project's packaged resources.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/core/TypeInfo.h"

namespace vesko::test {

// dataDir empty: a new temporary folder.
engine::RuntimeOptions QuietOptions(const std::filesystem::path& dataDir = {});

// Registers a test's own component types by name, for the scene data it writes (the
// layers' types are registered by the test executable's main).
template <class... T>
void RegisterTypes() {
    (engine::TypeRegistry::Register(T::StaticType()), ...);
}

// A resources folder whose build list is `scenes`, each scene holding one object named
// "in" + the scene's name.
std::filesystem::path SceneResources(const std::string& prefix, const std::vector<std::string>& scenes);

// Frames of 1/60 s until `done` holds, with a short real pause each (loopback answers take
// a moment: they get it, rather than game time running away); false after `realSeconds`
// of real time.
bool StepUntil(engine::Runtime& rt, const std::function<bool()>& done, double realSeconds);

}  // namespace vesko::test
