#pragma once
// Resources for tests of the framework's panels: the packaged templates, pictures,
// animators and language files beside a test's own small scenes and files.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace vesko::test {

// A resources folder whose build list is `scenes` (as SceneResources makes them), with
// the project's packaged folders linked in and `files` (path under the root -> text)
// written on top. A folder named in `files` is written as a real folder, so a test can
// replace what the project ships there (its own "Language/English.json", say).
std::filesystem::path UiResources(const std::string& prefix, const std::vector<std::string>& scenes,
                                  const std::map<std::string, std::string>& files = {});

}  // namespace vesko::test
