#include "engine/core/TemplateRef.h"

#include "engine/core/Reflect.h"
#include "engine/core/SceneSerializer.h"

namespace engine {

TemplateRef::TemplateRef(std::string path) : path_(std::move(path)) {
    if (!Resources::Store().HasTemplate(path_)) throw ResourceError("No template '" + path_ + "'");
}

GameObject* TemplateRef::get() const {
    if (!resolved_ && !path_.empty()) {
        GameObject* t = Resources::LoadTemplate(path_);
        // The file was there when the reference was read; gone now, it is as absent as then.
        if (!t) throw ResourceError("No template '" + path_ + "'");
        object_ = Ref<GameObject>(t);
        resolved_ = true;
    }
    return object_.get();
}

void FieldCodec<TemplateRef>::Read(TemplateRef& v, const nlohmann::ordered_json& j, FieldReadContext& ctx) {
    if (j.is_null()) {
        v = TemplateRef();
        return;
    }
    const nlohmann::ordered_json* path = &j;
    if (j.is_object() && j.size() == 1 && j.contains("template")) path = &j["template"];
    if (!path->is_string()) detail::WrongKind(ctx, "a template ({\"template\": path} or null)", j);
    const std::string& p = path->get_ref<const std::string&>();
    // A template naming its own file means its own objects: {"ref": id} says that and follows
    // each copy, where a reference to the file would stay on the template.
    if (SceneSerializer::IsReadingTemplate(p))
        ctx.Fail("the template '" + p + "' contains itself (its own objects are named with {\"ref\": id})");
    try {
        v = TemplateRef(p);
    } catch (const std::exception& e) {
        ctx.Fail(e.what());
    }
}

nlohmann::ordered_json FieldCodec<TemplateRef>::Write(const TemplateRef& v, FieldWriteContext&) {
    if (v.path().empty()) return nullptr;
    return {{"template", v.path()}};
}

void FieldCodec<TemplateRef>::Copy(const TemplateRef& from, TemplateRef& to, const FieldCopyContext&) {
    to = from;
}

}  // namespace engine
