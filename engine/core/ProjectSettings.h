#pragma once
// The project's settings resource: tags, the 32 named layers, the physics layer
// collision matrix and the build list of scenes.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/LayerMatrix.h"

namespace engine {

class ProjectSettings {
public:
    // The built-in defaults (the engine's standard tags and layers, no scenes).
    ProjectSettings();
    // Reads "ProjectSettings.json"; throws std::runtime_error naming the file on bad data.
    static ProjectSettings Load(const std::filesystem::path& file);

    std::string productName = "Vesko";
    std::string version = "1.0.0";

    bool HasTag(std::string_view tag) const;
    const std::vector<std::string>& tags() const { return tags_; }

    // Layer name by index ("" for an unnamed slot) and index by name (-1 if none).
    const std::string& LayerToName(int layer) const;
    int NameToLayer(std::string_view name) const;

    // The physics layer collision matrix; layer numbers outside 0…31 throw std::invalid_argument.
    const LayerMatrix& layerCollisions() const { return collide_; }
    bool LayersCollide(int a, int b) const { return collide_.Collide(a, b); }
    void SetIgnoreLayerCollision(int a, int b, bool ignore) { collide_.SetIgnore(a, b, ignore); }

    const std::vector<std::string>& buildScenes() const { return scenes_; }
    int SceneIndex(std::string_view name) const;

private:
    std::vector<std::string> tags_;
    std::array<std::string, 32> layers_;
    LayerMatrix collide_;
    std::vector<std::string> scenes_;
};

// Shorthands for the current runtime's layers, as game code uses them.
namespace LayerMask {
int NameToLayer(std::string_view name);
std::string LayerToName(int layer);
uint32_t GetMask(std::initializer_list<std::string_view> names);
}  // namespace LayerMask

}  // namespace engine
