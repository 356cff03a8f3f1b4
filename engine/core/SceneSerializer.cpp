/*
 * Turns JSON scene and template files into live objects, and reads template files ahead on another
 * thread. Builder walks a parsed document depth first, creating each object with its components
 * and children, and puts off references by id until the whole file is built. A "template" entry
 * goes through Resources::LoadTemplate, which can come back to LoadTemplateFile for a nested file,
 * so one load may have several builders at work, one inside another. Two singletons of the runtime
 * carry the shared state: the stack of templates being loaded and the texts read ahead, the latter
 * under a mutex. Any failure destroys what the builder had made and leaves as an exception.
 */
#include "engine/core/SceneSerializer.h"

#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/JsonReader.h"
#include "engine/core/ObjectCloner.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace engine {

namespace {
using Json = nlohmann::ordered_json;

// A key outside this list is an error in the file, so a misspelt one is reported and not ignored.
// A new key must be added here as well as read in BuildObject.
constexpr const char* kObjectKeys[] = {"name", "id",        "tag",        "layer",    "active",
                                       "rect", "transform", "components", "children", "template"};
constexpr const char* kComponentKeys[] = {"type", "id", "enabled", "fields"};
// Objects are built one nesting level per call, and templates one file inside another:
// both are bounded so that no file can run the builder out of stack.
constexpr int kMaxObjectDepth = 100;
constexpr size_t kMaxTemplateNesting = 16;

// Which template files are being read in this runtime, to catch one that contains itself.
struct TemplateLoads {
    // Resource paths of the loads in progress, the innermost last.
    std::vector<std::string> stack;
};

// Template files read ahead, by file: their parsed text, or what reading it threw.
struct TemplateReadAhead {
    // Filled in by the reading thread and handed over through the future; afterwards it belongs to
    // the load that takes it.
    struct Text {
        Json doc;
        std::exception_ptr error;
    };
    // Guards both `files` and `claimed`, which the reading thread and the loading thread change.
    std::mutex mutex;
    // An entry stays until a load takes it out; its file remains in `claimed`.
    std::map<std::filesystem::path, std::shared_future<std::shared_ptr<Text>>> files;
    // Every file read, or being read, by either: each is read once.
    std::set<std::filesystem::path> claimed;
};

// The templates an object list copies ("template" entries, at any depth of "children").
void CopiedTemplates(const Json& objects, std::vector<std::string>& out, int depth = 0) {
    // Malformed or too deeply nested parts are passed over in silence, because the build itself
    // reports them with their place in the file.
    if (!objects.is_array() || depth > kMaxObjectDepth) return;
    for (const Json& o : objects) {
        if (!o.is_object()) continue;
        if (auto t = o.find("template"); t != o.end() && t->is_string()) out.push_back(t->get<std::string>());
        if (auto c = o.find("children"); c != o.end()) CopiedTemplates(*c, out, depth + 1);
    }
}

// Where in the file a value is: the object's slash path, the component, the field.
struct Location {
    std::string object;
    std::string part;  // "component Splash", "transform", "tag", ...
    std::string field;

    // Joins the parts that are set: object "Menu/Logo", part "component Image" and field "color"
    // give "object 'Menu/Logo', component Image, field 'color'".
    std::string Describe() const {
        std::string out;
        auto add = [&](const std::string& s) {
            if (s.empty()) return;
            if (!out.empty()) out += ", ";
            out += s;
        };
        add(object.empty() ? "" : "object '" + object + "'");
        add(part);
        add(field.empty() ? "" : "field '" + field + "'");
        return out;
    }
};

// Serves one file: BuildAll once, after which the caller takes `roots`, or calls Discard if it
// threw. Ids are known within this one file only; those inside a copied template belong to that
// template's own builder.
class Builder {
public:
    Builder(std::string file, SceneData* scene, bool asTemplate)
        : file_(std::move(file)),
          scene_(scene),
          asTemplate_(asTemplate),
          world_(Runtime::Current().world()) {}

    // Gets an object as soon as it exists and has no parent, so that Discard can reach a
    // half-built tree.
    std::vector<GameObject*> roots;

    void BuildAll(const Json& doc) {
        loc_ = {};
        if (!doc.is_object()) Fail("a scene or template file is a JSON object {\"objects\": [...]}");
        for (auto it = doc.begin(); it != doc.end(); ++it)
            if (it.key() != "objects") Fail("unknown key '" + it.key() + "' (a file has \"objects\")");
        auto objects = doc.find("objects");
        if (objects == doc.end() || !objects->is_array()) Fail("\"objects\" must be an array of objects");
        // BuildTemplate returns a single object and relies on this check when it takes the front
        // of the list.
        if (asTemplate_ && objects->size() != 1)
            Fail("a template file has exactly one root object, not " + std::to_string(objects->size()));
        for (size_t i = 0; i < objects->size(); ++i) BuildObject((*objects)[i], nullptr, "", i, 1);
        // Comes after all objects are built, so a field may refer to an id that appears later in
        // the file.
        ResolveReferences();
    }

    // Destroys what was built; nothing of a failed file stays behind.
    void Discard() {
        // Roots go in the reverse of the order in which they were built.
        for (auto it = roots.rbegin(); it != roots.rend(); ++it) world_.DestroyImmediate(*it);
        roots.clear();
    }

private:
    // Reports the place held in loc_, so each building step must set loc_ before it can fail.
    [[noreturn]] void Fail(const std::string& detail) const {
        std::string where = loc_.Describe();
        throw SceneFileError(file_ + ": " + (where.empty() ? "" : where + ": ") + detail);
    }
    // For errors whose place is not loc_: a deferred reference fails when loc_ has long moved on
    // to another object.
    [[noreturn]] void FailAt(const Location& at, const std::string& detail) const {
        std::string where = at.Describe();
        throw SceneFileError(file_ + ": " + (where.empty() ? "" : where + ": ") + detail);
    }

    void RegisterId(const Json& j, Object* obj) {
        auto it = j.find("id");
        if (it == j.end()) return;
        if (!it->is_string() || it->get_ref<const std::string&>().empty())
            Fail("\"id\" must be a non-empty string");
        const std::string& id = it->get_ref<const std::string&>();
        // Objects and components share one set of ids, so an object and a component cannot both be
        // "logo".
        if (!ids_.emplace(id, obj).second) Fail("the id '" + id + "' is used twice");
    }

    // Reads fields with this builder's references and turns field errors into file errors.
    void ReadFields(const TypeInfo& type, void* target, const Json& fields) {
        FieldReadContext ctx;
        ctx.strict = true;
        // Called while the fields are being read, when ctx.Path() still names the field. The place
        // is saved with the request, as both ctx and loc_ will have changed by the time it is
        // resolved.
        ctx.deferRef = [this, &ctx](const std::string& id, std::function<void(Object*)> assign) {
            Location at = loc_;
            at.field = ctx.Path();
            deferred_.push_back({id, std::move(at), std::move(assign)});
        };
        try {
            Reflection::ReadFields(type, target, fields, ctx);
        } catch (const FieldError& e) {
            // The error knows the path within the fields; loc_ adds the object and the component.
            Location at = loc_;
            at.field = e.path;
            FailAt(at, e.detail);
        }
    }

    GameObject* BuildObject(const Json& j, Transform* parent, const std::string& parentPath, size_t index,
                            int depth) {
        // Until the name is read the entry is known by its position: the third child of "Menu" is
        // "Menu/#2".
        loc_ = {parentPath.empty() ? "#" + std::to_string(index) : parentPath + "/#" + std::to_string(index),
                "", ""};
        if (!j.is_object()) Fail("an object entry is a JSON object");
        if (depth > kMaxObjectDepth)
            Fail("objects are nested deeper than " + std::to_string(kMaxObjectDepth) + " levels");
        bool instance = j.contains("template");
        // A template's copy is named after the template unless the entry says otherwise.
        std::string name = instance && j["template"].is_string()
                               ? std::filesystem::path(j["template"].get<std::string>()).filename().string()
                               : "GameObject";
        if (auto it = j.find("name"); it != j.end()) {
            if (!it->is_string()) Fail("\"name\" must be a string");
            name = it->get<std::string>();
        }
        std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        loc_ = {path, "", ""};
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool known = false;
            for (const char* k : kObjectKeys) known = known || it.key() == k;
            if (!known) Fail("unknown key '" + it.key() + "'");
        }

        GameObject* go = nullptr;
        if (instance) {
            go = BuildInstance(j["template"], j.contains("rect"));
            // The copy's own name replaces the provisional one, and the path used for messages and
            // children follows it.
            if (!j.contains("name")) {
                name = go->name;
                path = parentPath.empty() ? name : parentPath + "/" + name;
                loc_.object = path;
            }
        } else {
            bool rect = false;
            if (auto it = j.find("rect"); it != j.end()) {
                if (!it->is_boolean()) Fail("\"rect\" must be true or false");
                rect = it->get<bool>();
            }
            if (rect && !TypeRegistry::Find("RectTransform"))
                Fail("\"rect\": RectTransform is not available in this build (the UI module provides it)");
            // Each plain scene object is counted towards the limit on a scene load; the objects of
            // a template file are not counted here.
            if (!asTemplate_) ObjectCloner::CountSceneObject();
            go = asTemplate_ ? world_.CreateTemplateObject(name, rect)
                             : world_.CreateObject(name, scene_, false, rect);
        }
        if (parent)
            go->transform()->SetParent(parent, false);
        else
            roots.push_back(go);
        // Gives a template copy the name its entry asks for; a plain object was created with it.
        go->name = name;
        RegisterId(j, go);

        if (auto it = j.find("tag"); it != j.end()) {
            loc_.part = "tag";
            if (!it->is_string()) Fail("\"tag\" must be a string");
            try {
                // SetTag refuses a tag by throwing invalid_argument, which becomes a file error
                // with the object's path.
                go->SetTag(it->get<std::string>());
            } catch (const std::invalid_argument& e) {
                Fail(e.what());
            }
        }
        if (auto it = j.find("layer"); it != j.end()) {
            loc_.part = "layer";
            int64_t layer = -1;
            if (it->is_string())
                layer = Runtime::Current().settings().NameToLayer(it->get<std::string>());
            else if (it->is_number_integer())
                layer = it->get<int64_t>();
            else
                Fail("\"layer\" is a layer name or number");
            // Checked while still 64 bits wide: 4294967296 cast to int would become 0 and pass for
            // a valid layer.
            if (layer < 0 || layer > 31) Fail("unknown layer " + it->dump());
            go->SetLayer(static_cast<int>(layer));
        }
        if (auto it = j.find("active"); it != j.end()) {
            loc_.part = "active";
            if (!it->is_boolean()) Fail("\"active\" must be true or false");
            // Set before the entry's components are added, so those of an inactive object join it
            // when it is already inactive.
            go->SetActive(it->get<bool>());
        }
        if (auto it = j.find("transform"); it != j.end()) {
            loc_.part = "transform";
            Transform* t = go->transform();
            // The type is asked of the transform itself, since an object made with "rect" has a
            // different one from a plain object.
            ReadFields(t->GetType(), Reflection::Fields(t), *it);
        }
        if (auto it = j.find("components"); it != j.end()) {
            loc_.part = "";
            if (!it->is_array()) Fail("\"components\" must be an array");
            for (size_t i = 0; i < it->size(); ++i) BuildComponent((*it)[i], go, i, instance);
        }
        // Children come last because building them overwrites loc_, after which nothing of this
        // object may report an error. On a template instance they are added to the children the
        // copy brought along.
        if (auto it = j.find("children"); it != j.end()) {
            loc_.part = "";
            if (!it->is_array()) Fail("\"children\" must be an array");
            for (size_t i = 0; i < it->size(); ++i)
                BuildObject((*it)[i], go->transform(), path, i, depth + 1);
        }
        return go;
    }

    // An object made from a template: a copy of it, which the entry's other keys change.
    GameObject* BuildInstance(const Json& ref, bool hasRect) {
        loc_.part = "template";
        // The mere presence of "rect" is refused, whatever its value.
        if (hasRect) Fail("\"rect\" comes from the template; an instance cannot change it");
        if (!ref.is_string()) Fail("\"template\" must be a template's resource path");
        const std::string& path = ref.get_ref<const std::string&>();
        GameObject* tmpl = nullptr;
        try {
            // May load and build the template's file first, by way of LoadTemplateFile. An error
            // in there is wrapped with this entry's place, so the message shows the chain of
            // files.
            tmpl = Resources::LoadTemplate(path);
        } catch (const std::exception& e) {
            Fail("template '" + path + "': " + e.what());
        }
        if (!tmpl) Fail("no template '" + path + "'");
        loc_.part = "";
        // Passing asTemplate_ on makes a copy inside a template file part of that template, not an
        // object of a scene.
        return ObjectCloner::Clone(tmpl, scene_, asTemplate_);
    }

    void BuildComponent(const Json& j, GameObject* go, size_t index, bool instance) {
        // Known by its position until the type has been read and found.
        loc_.part = "component #" + std::to_string(index);
        loc_.field.clear();
        if (!j.is_object()) Fail("a component entry is a JSON object {\"type\": ..., \"fields\": {...}}");
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool known = false;
            for (const char* k : kComponentKeys) known = known || it.key() == k;
            if (!known) Fail("unknown key '" + it.key() + "'");
        }
        auto typeIt = j.find("type");
        if (typeIt == j.end() || !typeIt->is_string()) Fail("a component needs \"type\"");
        const std::string& typeName = typeIt->get_ref<const std::string&>();
        const TypeInfo* type = TypeRegistry::Find(typeName);
        if (!type) Fail("unknown component type '" + typeName + "'");
        loc_.part = "component " + typeName;
        if (!type->isComponent) Fail("'" + typeName + "' is not a component type");
        if (type->isTransform)
            Fail("the transform is set with \"transform\" (and \"rect\"), not as a component");
        if (!type->create) Fail("'" + typeName + "' is abstract and cannot be added");

        // On a template instance an entry changes the instance's component of that type.
        Component* c = instance ? go->GetComponent(*type) : nullptr;
        // Reached for every entry of a plain object, and on an instance when the template has no
        // component of that type.
        if (!c) c = world_.AddComponent(go, *type);
        // On an instance the id names the copy's component, which lets this file refer to
        // something that came from the template.
        RegisterId(j, c);
        if (auto it = j.find("enabled"); it != j.end()) {
            if (!it->is_boolean()) Fail("\"enabled\" must be true or false");
            auto* b = dynamic_cast<Behaviour*>(c);
            if (!b) Fail("only behaviours can be disabled");
            b->SetEnabled(it->get<bool>());
        }
        // Uses the component's own type, as the one found on an instance need not be exactly the
        // type named in the entry.
        if (auto it = j.find("fields"); it != j.end()) ReadFields(c->GetType(), Reflection::Fields(c), *it);
    }

    void ResolveReferences() {
        for (auto& d : deferred_) {
            auto it = ids_.find(d.id);
            if (it == ids_.end()) FailAt(d.at, "no object or component has the id '" + d.id + "'");
            try {
                // The assignment throws FieldError when the object found does not suit the field;
                // the message gives the place of the reference, not of its target.
                d.assign(it->second);
            } catch (const FieldError& e) {
                FailAt(d.at, "'" + d.id + "': " + e.detail);
            }
        }
        deferred_.clear();
    }

    struct Deferred {
        std::string id;
        Location at;
        std::function<void(Object*)> assign;
    };

    std::string file_;
    SceneData* scene_;
    bool asTemplate_;
    World& world_;
    Location loc_;
    // Non-owning pointers, valid while the objects being built exist.
    std::unordered_map<std::string, Object*> ids_;
    std::vector<Deferred> deferred_;
};

std::vector<GameObject*> BuildWith(const Json& doc, const std::string& fileLabel, SceneData* scene,
                                   bool asTemplate) {
    Builder b(fileLabel, scene, asTemplate);
    try {
        // A SceneFileError already names file and place and is passed on unchanged; the other
        // exceptions get the file label put in front. Both ways discard first.
        b.BuildAll(doc);
    } catch (const SceneFileError&) {
        b.Discard();
        throw;
    } catch (const std::exception& e) {
        // A component's constructor or setter that throws: the file cannot be built either.
        b.Discard();
        throw SceneFileError(fileLabel + ": " + e.what());
    }
    // `roots` is a member, which a plain return would copy; hence the move.
    return std::move(b.roots);
}
}  // namespace

std::vector<GameObject*> SceneSerializer::Build(const nlohmann::ordered_json& doc,
                                                const std::string& fileLabel, SceneData* scene) {
    return BuildWith(doc, fileLabel, scene, false);
}

GameObject* SceneSerializer::BuildTemplate(const nlohmann::ordered_json& doc, const std::string& fileLabel) {
    return BuildWith(doc, fileLabel, nullptr, true).front();
}

bool SceneSerializer::IsReadingTemplate(const std::string& resourcePath) {
    for (auto& p : Runtime::Current().Singleton<TemplateLoads>().stack)
        if (p == resourcePath) return true;
    return false;
}

void SceneSerializer::ReadTemplateAhead(const std::string& resourcePath) {
    Runtime& rt = Runtime::Current();
    const ResourceStore& store = rt.resources();
    // A loaded template needs no reading. A path without a file is likewise dropped quietly below,
    // and left for the actual load to report.
    if (store.TemplateLoaded(resourcePath)) return;
    // Looked up on the calling thread, so the worker does not touch the singleton table. The
    // pointer stays good because the runtime waits for work ahead before it destroys singletons.
    auto* read = &rt.Singleton<TemplateReadAhead>();
    // Registers `file` for reading, unless a load or another reading has it already.
    auto claim = [read](const std::filesystem::path& file)
        -> std::shared_ptr<std::promise<std::shared_ptr<TemplateReadAhead::Text>>> {
        std::lock_guard lock(read->mutex);
        // The claim and its future are entered under one lock, so a load sees both or neither.
        // Null means that someone else has the file.
        if (!read->claimed.insert(file).second) return nullptr;
        auto done = std::make_shared<std::promise<std::shared_ptr<TemplateReadAhead::Text>>>();
        read->files.emplace(file, done->get_future().share());
        return done;
    };
    auto file = store.FindTemplate(resourcePath);
    if (!file) return;
    auto first = claim(*file);
    if (!first) return;
    // One thread reads the file, then the templates it copies, as deep as a load would go.
    // Only what stays put while the game runs is used there: the resources folder's files.
    rt.RunAhead([&store, claim, file = *file, first] {
        struct Next {
            std::filesystem::path file;
            std::shared_ptr<std::promise<std::shared_ptr<TemplateReadAhead::Text>>> done;
            size_t nesting;
        };
        std::vector<Next> next{{file, first, 0}};
        while (!next.empty()) {
            Next n = std::move(next.back());
            next.pop_back();
            auto text = std::make_shared<TemplateReadAhead::Text>();
            std::vector<std::string> copied;
            try {
                text->doc = JsonReader::ParseOrdered(ReadFileBytes(n.file), n.file.string());
                if (text->doc.is_object())
                    if (auto objects = text->doc.find("objects"); objects != text->doc.end())
                        CopiedTemplates(*objects, copied);
            } catch (...) {
                // Kept for the load, which throws it again where the caller can handle it.
                text->error = std::current_exception();
            }
            // Set after a failure too, or a load waiting for this file would never wake. From here
            // the load may move the document away, which is why the nested paths were collected
            // before.
            n.done->set_value(std::move(text));
            // Files at nesting 0 to 15 are read, sixteen in a chain, which matches the limit in
            // LoadTemplateFile.
            if (n.nesting + 1 >= kMaxTemplateNesting) continue;
            for (const std::string& path : copied)
                if (auto f = store.FindTemplate(path))
                    if (auto done = claim(*f)) next.push_back({*f, done, n.nesting + 1});
        }
    });
}

GameObject* SceneSerializer::LoadTemplateFile(const std::filesystem::path& file,
                                              const std::string& resourcePath) {
    auto& loads = Runtime::Current().Singleton<TemplateLoads>().stack;
    // If A copies B and B copies A, the stack holds A and B when A is asked for again, and the
    // load ends here instead of recursing.
    if (IsReadingTemplate(resourcePath))
        throw SceneFileError(file.string() + ": the template '" + resourcePath +
                             "' contains itself (its own objects are named with {\"ref\": id})");
    if (loads.size() >= kMaxTemplateNesting)
        throw SceneFileError(file.string() + ": templates are nested more than " +
                             std::to_string(kMaxTemplateNesting) + " files deep");
    nlohmann::ordered_json doc;
    std::shared_future<std::shared_ptr<TemplateReadAhead::Text>> ahead;
    {
        auto& read = Runtime::Current().Singleton<TemplateReadAhead>();
        std::lock_guard lock(read.mutex);
        // Claimed even when nothing was read ahead, so that the reading thread does not start on a
        // file this load reads itself.
        read.claimed.insert(file);
        if (auto it = read.files.find(file); it != read.files.end()) {
            ahead = it->second;
            // Taken out so that the parsed text is freed after this load.
            read.files.erase(it);
        }
    }
    try {
        if (ahead.valid()) {
            // Waits if the other thread is not done with the file. A stored error is rethrown
            // inside this try, so it is converted just like one from reading directly.
            const auto& text = ahead.get();
            if (text->error) std::rethrow_exception(text->error);
            doc = std::move(text->doc);
        } else {
            doc = JsonReader::ParseOrdered(ReadFileBytes(file), file.string());
        }
    } catch (const JsonReadError& e) {
        throw SceneFileError(e.what());
    } catch (const ResourceError& e) {
        throw SceneFileError(e.what());
    }
    // Pushed only once the text is there, and popped on both ways out of the build: a path left
    // behind would make the next load of this template look like one that contains itself.
    loads.push_back(resourcePath);
    GameObject* root = nullptr;
    // The copies of nested templates count as this template's instantiation.
    ObjectCloner::Budget budget(resourcePath);
    try {
        root = BuildTemplate(doc, file.string());
    } catch (...) {
        loads.pop_back();
        throw;
    }
    loads.pop_back();
    detail::NoteTemplatePath(root, resourcePath);
    return root;
}

}  // namespace engine
