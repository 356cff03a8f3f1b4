#pragma once
// A field that names a template (prefab) by resource path, as a component's "what to
// spawn": {"template": "Prefabs/Ball"} in data, Instantiate(ref.get()) in code. Copies
// keep pointing at the template.

#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Resources.h"
#include "engine/core/TypeInfo.h"

namespace engine {

class TemplateRef {
public:
    TemplateRef() = default;
    // Loads the template; throws ResourceError when there is none at `path`.
    explicit TemplateRef(std::string path) : path_(std::move(path)) {
        object_ = Ref<GameObject>(Resources::LoadTemplate(path_));
        if (!object_) throw ResourceError("No template '" + path_ + "'");
    }

    GameObject* get() const { return object_.get(); }
    operator GameObject*() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    Ref<GameObject> object_;
};

// {"template": "<path>"}, the bare path, or null.
template <>
struct FieldCodec<TemplateRef> {
    static void Read(TemplateRef& v, const nlohmann::ordered_json& j, FieldReadContext& ctx);
    static nlohmann::ordered_json Write(const TemplateRef& v, FieldWriteContext& ctx);
    static void Copy(const TemplateRef& from, TemplateRef& to, const FieldCopyContext& ctx);
};

}  // namespace engine
