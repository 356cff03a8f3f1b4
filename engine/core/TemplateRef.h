#pragma once
// A field that names a template (prefab) by resource path, as a component's "what to
// spawn": {"template": "Prefabs/Ball"} in data, Instantiate(ref.get()) in code. Copies
// keep pointing at the template (the runtime's resources hold one per path).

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
    // Names the template at `path`; throws ResourceError when there is no template file
    // there. The file is read on the first get(), so a scene that names many templates and
    // uses one (the levels of a round) reads only that one.
    explicit TemplateRef(std::string path);

    // The template, read on first use; throws SceneFileError (or ResourceError) naming the
    // file when it cannot be read. Null once the template has been destroyed.
    GameObject* get() const;
    operator GameObject*() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    mutable bool resolved_ = false;
    mutable Ref<GameObject> object_;
};

// {"template": "<path>"}, the bare path, or null.
template <>
struct FieldCodec<TemplateRef> {
    static void Read(TemplateRef& v, const nlohmann::ordered_json& j, FieldReadContext& ctx);
    static nlohmann::ordered_json Write(const TemplateRef& v, FieldWriteContext& ctx);
    static void Copy(const TemplateRef& from, TemplateRef& to, const FieldCopyContext& ctx);
};

}  // namespace engine
