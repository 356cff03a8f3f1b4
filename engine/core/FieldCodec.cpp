/*
 * Converts field values between JSON and engine data: groups of floats, hex colours and references
 * to objects, with error texts that name the accepted forms. It also keeps, for each runtime, a
 * table of the paths that resources and templates were loaded from, so that WriteObjectReference
 * can name a template by path. Readers report bad input through the context's Fail, and the code
 * after such a call relies on it not returning.
 */
#include "engine/core/FieldCodec.h"

#include <charconv>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Runtime.h"
#include "engine/core/World.h"

namespace engine::detail {

namespace {
// What a shown value may cost in an error message.
std::string Excerpt(const Json& j) {
    std::string s = j.dump();
    // Keeps 57 bytes and three dots, so an excerpt is at most 60 bytes long.
    if (s.size() > 60) s = s.substr(0, 57) + "...";
    return s;
}

// For the names x and y this gives [x, y] or {"x", "y"}, the two shapes ReadFloats accepts.
std::string TupleForms(const char* const* names, int n) {
    std::string list, keys;
    for (int i = 0; i < n; ++i) {
        list += (i ? ", " : "") + std::string(names[i]);
        keys += (i ? ", \"" : "\"") + std::string(names[i]) + "\"";
    }
    return "[" + list + "] or {" + keys + "}";
}

// Per runtime: the paths behind loaded resources and templates.
struct AssetPaths {
    struct Resource {
        std::weak_ptr<const void> alive;
        std::string path;
    };
    struct Template {
        std::weak_ptr<ObjectSlot> alive;
        std::string path;
    };
    std::unordered_map<const void*, Resource> resources;
    std::unordered_map<const Object*, Template> templates;
};

AssetPaths& Paths() {
    return Runtime::Current().Singleton<AssetPaths>();
}

// Walks every object of the current world and its components, so the cost grows with the world.
// Returns null when nothing there has the id.
Object* FindByInstanceId(int id) {
    for (GameObject* go : Runtime::Current().world().objects()) {
        if (go->GetInstanceID() == id) return go;
        for (auto& c : go->components())
            if (c->GetInstanceID() == id) return c.get();
    }
    return nullptr;
}
}  // namespace

void WrongKind(const FieldReadContext& ctx, std::string_view expected, const Json& got) {
    ctx.Fail("expected " + std::string(expected) + ", got " + Excerpt(got));
}

double FloatToJson(float v) {
    if (!std::isfinite(v)) return v;
    char buf[32];
    // Writes the shortest decimal that identifies the float and reads it back as a double. A plain
    // widening of 0.1f would show up in JSON as 0.10000000149011612; this way it is 0.1.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    double d = v;
    std::from_chars(buf, r.ptr, d);
    return d;
}

// A tuple member, refused past float's range as a float field is.
float TupleMember(const Json& v, FieldReadContext& ctx) {
    float f = 0;
    FieldCodec<float>::Read(f, v, ctx);
    return f;
}

// Takes an array of exactly n numbers or an object keyed by name, with n at most 4, the size of
// the buffers. Values gather in tmp first, so a bad member leaves the target unchanged.
void ReadFloats(float* const* out, const char* const* names, int n, const Json& j, FieldReadContext& ctx) {
    if (j.is_array()) {
        if (static_cast<int>(j.size()) != n) WrongKind(ctx, TupleForms(names, n), j);
        float tmp[4];
        for (int i = 0; i < n; ++i) {
            if (!j[i].is_number()) WrongKind(ctx, TupleForms(names, n), j);
            tmp[i] = TupleMember(j[i], ctx);
        }
        for (int i = 0; i < n; ++i) *out[i] = tmp[i];
        return;
    }
    if (!j.is_object()) WrongKind(ctx, TupleForms(names, n), j);
    float tmp[4];
    bool given[4] = {false, false, false, false};
    for (auto& [key, value] : j.items()) {
        int i = 0;
        while (i < n && key != names[i]) ++i;
        if (i == n) {
            // Strict reading refuses an unknown key; otherwise it is skipped.
            if (ctx.strict) WrongKind(ctx, TupleForms(names, n), j);
            continue;
        }
        if (!value.is_number()) WrongKind(ctx, TupleForms(names, n), j);
        tmp[i] = TupleMember(value, ctx);
        given[i] = true;
    }
    // Members the object does not mention keep their present values: {"y": 2} changes y alone.
    for (int i = 0; i < n; ++i)
        if (given[i]) *out[i] = tmp[i];
}

Json WriteFloats(const float* in, const char* const* names, int n) {
    Json out = Json::object();
    for (int i = 0; i < n; ++i) out[names[i]] = FloatToJson(in[i]);
    return out;
}

bool ParseHexColor(std::string_view text, Color& out) {
    // The length is 7 for three colour bytes or 9 with alpha, so the loop can take pairs without
    // running past the end. Without alpha it stays 1.
    if (text.size() != 7 && text.size() != 9) return false;
    if (text[0] != '#') return false;
    float c[4] = {0, 0, 0, 1};
    for (size_t i = 1, k = 0; i < text.size(); i += 2, ++k) {
        unsigned v = 0;
        auto r = std::from_chars(text.data() + i, text.data() + i + 2, v, 16);
        // The end pointer is compared because from_chars also succeeds on a single digit: 1G would
        // otherwise pass as 1. #FF8000 gives 1, about 0.502 and 0.
        if (r.ec != std::errc() || r.ptr != text.data() + i + 2) return false;
        c[k] = static_cast<float>(v) / 255.f;
    }
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

void ReadObjectReference(const Json& j, FieldReadContext& ctx, const std::function<void(Object*)>& assign) {
    // A FieldError thrown by the assignment is raised again through this context's Fail, carrying
    // only its detail.
    auto now = [&](Object* o) {
        try {
            assign(o);
        } catch (const FieldError& e) {
            ctx.Fail(e.detail);
        }
    };
    constexpr const char* kForms =
        "a reference: {\"ref\": id}, {\"template\": path}, {\"instanceID\": n} or null";
    if (!j.is_object() || j.size() != 1) WrongKind(ctx, kForms, j);
    auto first = j.begin();
    const std::string& key = first.key();
    const Json& value = first.value();
    if (key == "ref" && value.is_string()) {
        // A ref is not resolved here: the id and the assignment go to deferRef, which the context
        // has to supply.
        if (!ctx.deferRef)
            ctx.Fail("{\"ref\": id} names an object of the same scene or template file; there is none here");
        if (ctx.propertyDepth > 0) ctx.Fail("a property cannot be set to a reference by id");
        ctx.deferRef(value.get<std::string>(), assign);
        return;
    }
    if (key == "template" && value.is_string()) {
        const std::string& path = value.get_ref<const std::string&>();
        GameObject* t = nullptr;
        try {
            t = Resources::LoadTemplate(path);
        } catch (const std::exception& e) {
            ctx.Fail("template '" + path + "': " + e.what());
        }
        // Tested outside the try block, so that this failure is not caught and wrapped as a
        // loading error.
        if (!t) ctx.Fail("no template '" + path + "'");
        now(t);
        return;
    }
    if (key == "instanceID" && value.is_number_integer()) {
        int id = value.get<int>();
        // Instance id 0 stands for no object and assigns null without a search.
        if (id == 0) {
            now(nullptr);
            return;
        }
        Object* o = FindByInstanceId(id);
        if (!o) ctx.Fail("no live object has instance id " + std::to_string(id));
        now(o);
        return;
    }
    // Also reached when a known key has a value of the wrong type, such as a number for template.
    WrongKind(ctx, kForms, j);
}

Json WriteObjectReference(const Object* o, FieldWriteContext& ctx) {
    if (!o) return nullptr;
    // The context's own hook takes precedence, then a noted template path. An instance id comes
    // last, since it can only be resolved while the object is live.
    if (ctx.refToJson) return ctx.refToJson(o);
    if (const std::string* path = TemplatePathOf(o)) return Json{{"template", *path}};
    return Json{{"instanceID", o->GetInstanceID()}};
}

// Follows the order of components(). Null, or an object that is not a GameObject, gives null.
Object* FirstComponent(Object* o, bool (*matches)(Object*)) {
    auto* go = dynamic_cast<GameObject*>(o);
    if (!go) return nullptr;
    for (auto& c : go->components())
        if (matches(c.get())) return c.get();
    return nullptr;
}

bool IsGameObject(const Object* o) {
    return dynamic_cast<const GameObject*>(o) != nullptr;
}

std::string DescribeObject(const Object* o) {
    if (!o) return "null";
    if (auto* go = dynamic_cast<const GameObject*>(o)) return "object '" + go->name + "'";
    if (auto* c = dynamic_cast<const Component*>(o))
        return "component " + c->GetType().name + " of '" + c->gameObject()->name + "'";
    return "object " + std::to_string(o->GetInstanceID());
}

void NoteResourcePath(const std::shared_ptr<const void>& resource, const std::string& path) {
    if (!resource) return;
    // Replaces any entry at this address, so a new resource there does not inherit the old path.
    Paths().resources[resource.get()] = {resource, path};
}

const std::string* ResourcePathOf(const void* resource) {
    auto& table = Paths().resources;
    auto it = table.find(resource);
    if (it == table.end()) return nullptr;
    // An address can come back for another resource once the first is gone.
    if (it->second.alive.expired()) {
        table.erase(it);
        return nullptr;
    }
    // Points into the table, so the text lasts only while the entry does; copy it to keep it
    // longer.
    return &it->second.path;
}

void NoteTemplatePath(const Object* templateRoot, const std::string& path) {
    if (templateRoot) Paths().templates[templateRoot] = {templateRoot->slot(), path};
}

const std::string* TemplatePathOf(const Object* o) {
    // A component is looked up through its game object, because paths are noted for template
    // roots.
    if (auto* c = dynamic_cast<const Component*>(o)) o = c->gameObject();
    auto& table = Paths().templates;
    auto it = table.find(o);
    if (it == table.end()) return nullptr;
    auto slot = it->second.alive.lock();
    // The slot must still lead to this very object; otherwise the address has passed to another
    // one and the entry is dropped.
    if (!slot || slot->object != o) {
        table.erase(it);
        return nullptr;
    }
    return &it->second.path;
}

void FailResource(FieldReadContext& ctx, const std::string& path, const char* error) {
    // With an error text, the load itself failed; without one, nothing suitable was found at the
    // path.
    if (error) ctx.Fail("resource '" + path + "': " + error);
    ctx.Fail("no resource '" + path + "' of the field's kind");
}

}  // namespace engine::detail
