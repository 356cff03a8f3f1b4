/*
 * Converts a template reference to and from JSON, storing only its path; reading a path loads the
 * template again through the TemplateRef constructor.
 */
#include "engine/core/TemplateRef.h"

#include "engine/core/Reflect.h"

namespace engine {

void FieldCodec<TemplateRef>::Read(TemplateRef& v, const nlohmann::ordered_json& j, FieldReadContext& ctx) {
    if (j.is_null()) {
        v = TemplateRef();
        return;
    }
    const nlohmann::ordered_json* path = &j;
    // Unwrapping the one-key object lets both spellings share the string check below; an object
    // with further keys fails it.
    if (j.is_object() && j.size() == 1 && j.contains("template")) path = &j["template"];
    if (!path->is_string()) detail::WrongKind(ctx, "a template ({\"template\": path} or null)", j);
    try {
        // The new reference is built before it is assigned, so a failed load leaves v unchanged.
        v = TemplateRef(path->get<std::string>());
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
