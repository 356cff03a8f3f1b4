/*
 * Turns a project's JSON settings file into tags, 32 named layers, ignored layer pairs and an
 * ordered scene list, then answers lookups on them. Loading starts from the built-in defaults and
 * lays the file's sections over them, so an absent section leaves its defaults in place. Layer
 * names must be in place before the collision pairs are read, because those pairs may refer to
 * layers by name. The LayerMask functions forward to the settings held by the current runtime.
 */
#include "engine/core/ProjectSettings.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/JsonReader.h"
#include "engine/core/Runtime.h"

namespace engine {

ProjectSettings::ProjectSettings() {
    tags_ = {"Untagged", "Respawn", "Finish", "EditorOnly", "MainCamera", "Player", "GameController"};
    // Slot 3 and slots 6 to 31 stay empty, which marks them as unnamed.
    layers_[0] = "Default";
    layers_[1] = "TransparentFX";
    layers_[2] = "Ignore Raycast";
    layers_[4] = "Water";
    layers_[5] = "UI";
}

ProjectSettings ProjectSettings::Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot read project settings " + file.string());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw std::runtime_error("Cannot read project settings " + file.string());
    ProjectSettings s;
    auto fail = [&](const std::string& what) { throw std::runtime_error(file.string() + ": " + what); };
    nlohmann::json j;
    try {
        j = JsonReader::Parse(text, file.string());
    } catch (const JsonReadError& e) {
        throw std::runtime_error(e.what());
    }
    // A layer index, whole and within 0..31, as a number or (for "layers" keys) as text.
    auto layerIndex = [&](std::string_view digits, const std::string& shown) {
        int index = -1;
        auto r = std::from_chars(digits.data(), digits.data() + digits.size(), index);
        // Requiring the parse to reach the end rejects "3x", and a number too big for int sets an
        // error code, so 2^40 fails here instead of wrapping.
        if (r.ec != std::errc() || r.ptr != digits.data() + digits.size() || index < 0 || index > 31)
            fail("layer index " + shown + " is not a whole number in 0..31");
        return index;
    };
    try {
        s.productName = j.value("productName", s.productName);
        s.version = j.value("version", s.version);
        if (j.contains("tags"))
            for (auto& t : j["tags"]) {
                std::string tag = t.get<std::string>();
                // Tags from the file extend the built-in ones; a repeated tag is dropped.
                if (!s.HasTag(tag)) s.tags_.push_back(tag);
            }
        if (j.contains("layers")) {
            for (auto& [key, value] : j["layers"].items()) {
                int index = layerIndex(key, "'" + key + "'");
                // Replaces any built-in name in that slot; an empty string makes the slot unnamed
                // again.
                s.layers_[index] = value.get<std::string>();
            }
        }
        if (j.contains("ignoreCollisions"))
            for (auto& pair : j["ignoreCollisions"]) {
                if (!pair.is_array() || pair.size() != 2)
                    fail("ignoreCollisions entries are [layerA, layerB]");
                auto layerOf = [&](const nlohmann::json& v) {
                    if (v.is_number()) {
                        // By its digits: 1e20 or 2^40 must not be narrowed into range.
                        if (!v.is_number_integer())
                            fail("ignoreCollisions names an unknown layer: " + v.dump());
                        return layerIndex(v.dump(), v.dump());
                    }
                    // Resolves against the layers merged above, so names defined in the same file
                    // work here.
                    int l = s.NameToLayer(v.get<std::string>());
                    if (!LayerMatrix::IsLayer(l))
                        fail("ignoreCollisions names an unknown layer: " + v.dump());
                    return l;
                };
                s.SetIgnoreLayerCollision(layerOf(pair[0]), layerOf(pair[1]), true);
            }
        if (j.contains("scenes"))
            for (auto& sc : j["scenes"]) s.scenes_.push_back(sc.get<std::string>());
    } catch (const nlohmann::json::exception& e) {
        // Wrong JSON types end up here and gain the file name; errors raised by fail are
        // std::runtime_error and pass this handler by.
        fail(e.what());
    }
    return s;
}

bool ProjectSettings::HasTag(std::string_view tag) const {
    for (auto& t : tags_)
        if (t == tag) return true;
    return false;
}

const std::string& ProjectSettings::LayerToName(int layer) const {
    // Static, so the returned reference stays valid after the call.
    static const std::string empty;
    return layer < 0 || layer > 31 ? empty : layers_[layer];
}

int ProjectSettings::NameToLayer(std::string_view name) const {
    // Skipping unnamed slots makes an empty name return -1; if two slots share a name, the lowest
    // index wins.
    for (int i = 0; i < 32; ++i)
        if (!layers_[i].empty() && layers_[i] == name) return i;
    return -1;
}

int ProjectSettings::SceneIndex(std::string_view name) const {
    for (size_t i = 0; i < scenes_.size(); ++i)
        if (scenes_[i] == name) return static_cast<int>(i);
    return -1;
}

namespace LayerMask {
int NameToLayer(std::string_view name) {
    return Runtime::Current().settings().NameToLayer(name);
}
std::string LayerToName(int layer) {
    return Runtime::Current().settings().LayerToName(layer);
}
uint32_t GetMask(std::initializer_list<std::string_view> names) {
    uint32_t m = 0;
    for (auto n : names) {
        int l = NameToLayer(n);
        // Unknown names add no bit. With the default layers, "Default" and "Water" give 1 | 16 =
        // 17.
        if (l >= 0) m |= 1u << l;
    }
    return m;
}
}  // namespace LayerMask

}  // namespace engine
