#pragma once
// The build a replay was recorded on: the product and version of the packaged settings
// and the SHA-256 of every packaged file the session found (its scenes, templates, level
// files, pictures, sounds, settings). A file the session never touched is not part of it,
// so an unrelated change of the data leaves a replay playable.

#include <map>
#include <string>

#include "engine/replay/ReplayData.h"

namespace engine {

class Runtime;

class ReplayBuild {
public:
    // Every packaged file the runtime has found so far, with its digest (hex).
    static std::map<std::string, std::string> Resources(Runtime& runtime);
    // Empty when `data` was recorded on this runtime's build; otherwise what differs
    // (the first few files, the version).
    static std::string Difference(Runtime& runtime, const ReplayData& data);
};

}  // namespace engine
