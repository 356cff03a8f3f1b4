// Scene and template files name their components (and the targets of their persistent
// calls) by type name: every name the shipped resources use must be registered by the
// game's RegisterTypes(), or the file fails to load at run time.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "engine/core/TypeInfo.h"
#include "game/RegisterTypes.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

void CollectTypeNames(const Json& j, std::set<std::string>& out) {
    if (j.is_object()) {
        if (auto c = j.find("components"); c != j.end() && c->is_array())
            for (const Json& component : *c)
                if (component.is_object() && component.contains("type"))
                    out.insert(component["type"].get<std::string>());
        // A persistent call: {"target": ..., "type": ..., "method": ...}.
        if (j.contains("method") && j.contains("type") && j["type"].is_string())
            out.insert(j["type"].get<std::string>());
        for (const auto& [key, value] : j.items()) CollectTypeNames(value, out);
    } else if (j.is_array()) {
        for (const Json& value : j) CollectTypeNames(value, out);
    }
}

}  // namespace

TEST(RegisteredTypes, EveryTypeTheShippedScenesAndTemplatesNameIsRegistered) {
    game::RegisterTypes();
    const fs::path resources = fs::path(VESKO_SOURCE_DIR) / "resources";
    int files = 0;
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(resources)) {
        const std::string file = entry.path().string();
        const bool scene =
            entry.path().parent_path().filename() == "Scenes" && entry.path().extension() == ".json";
        const bool prefab = file.ends_with(".prefab.json");
        if (!entry.is_regular_file() || !(scene || prefab)) continue;
        std::ifstream in(entry.path());
        CollectTypeNames(Json::parse(in), names);
        ++files;
    }
    ASSERT_GT(files, 5) << "no scene or template files under " << resources;
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names)
        EXPECT_NE(engine::TypeRegistry::Find(name), nullptr) << "unregistered type '" << name << "'";
}
