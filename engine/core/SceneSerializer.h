#pragma once
// Scene and template files: JSON that names objects, their components and field
// values. Builds objects (not yet live) that the caller brings to life.
//
//   {"objects": [{"name": "Canvas", "id": "canvas", "tag": "Untagged", "layer": "UI",
//                 "active": true, "rect": true, "transform": {"localPosition": [0, 0, 0]},
//                 "components": [{"type": "Splash", "id": "splash", "enabled": true,
//                                 "fields": {"bar": {"ref": "bar"}, "progress": 0.5}}],
//                 "children": [...]},
//                {"template": "Prefabs/Ball", "name": "Ball", "transform": {...},
//                 "components": [{"type": "Ball", "fields": {...}}]}]}
// {"ref": id} names an object or component of the same file ({"ref": objectId} for a
// component field means that object's component of the field's type); resources are
// {"resource": path}, templates {"template": path}. A template file has one root object.
// An entry with "template" is a copy of that template; its component entries change the
// copy's components of those types (or add them).

#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

class GameObject;
struct SceneData;

// Bad scene or template data; the message names the file, the object path and the field.
struct SceneFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class SceneSerializer {
public:
    // The root objects a scene file describes, built into `scene` and not yet awake.
    // On error nothing built is left behind.
    static std::vector<GameObject*> Build(const nlohmann::ordered_json& doc, const std::string& fileLabel,
                                          SceneData* scene);
    // A template (prefab) file as template objects; returns the root.
    static GameObject* BuildTemplate(const nlohmann::ordered_json& doc, const std::string& fileLabel);
    // The resource store's loader of template files (resourcePath is extension-less).
    static GameObject* LoadTemplateFile(const std::filesystem::path& file, const std::string& resourcePath);
    // Whether the template at resourcePath is being read now (its file, or one it copies).
    static bool IsReadingTemplate(const std::string& resourcePath);
    // Reads and parses the template file at resourcePath, and the files of the templates
    // it copies, on a thread of the runtime's while the caller goes on; the load that
    // comes later builds from that text (waiting for it if need be) and reports what is
    // wrong with the file exactly as if it had read it then. Nothing for a template that
    // is loaded, being read ahead, or absent.
    static void ReadTemplateAhead(const std::string& resourcePath);
};

}  // namespace engine
