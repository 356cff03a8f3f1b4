/*
 * Walks a reflected type's chain of bases to find its listed fields and methods, and moves field
 * values between objects and JSON or from one object to another. Lookups go from the most derived
 * type to its bases, so a derived entry is found first. Reading, writing and copying first collect
 * the chain with Levels, then run it backwards so that base fields are handled before derived
 * ones. The values themselves go through each field's FieldAccess, which needs a pointer to
 * exactly the type that listed the field.
 */
#include "engine/core/TypeBuilder.h"

#include <string_view>
#include <unordered_map>

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

namespace engine {

const char* ArgKindName(ArgKind kind) {
    switch (kind) {
        case ArgKind::None:
            return "no argument";
        case ArgKind::Bool:
            return "bool";
        case ArgKind::Int:
            return "int";
        case ArgKind::Float:
            return "float";
        case ArgKind::String:
            return "string";
    }
    // Reached by a value that matches no case, such as an integer cast to ArgKind.
    return "?";
}

// The cases are positions in MethodArg's list of alternatives, so reordering that list means
// changing them too.
ArgKind KindOf(const MethodArg& arg) {
    switch (arg.index()) {
        case 1:
            return ArgKind::Bool;
        case 2:
            return ArgKind::Int;
        case 3:
            return ArgKind::Float;
        case 4:
            return ArgKind::String;
        default:
            return ArgKind::None;
    }
}

namespace {
// Reflected types are shallow; deeper chains are a programming error caught here.
constexpr int kMaxDepth = 16;

// ptr addresses the part of the object that is a `type`, because the accessors cast it from void*
// straight to that type.
struct Level {
    const TypeInfo* type;
    void* ptr;
};

// The type's levels with the pointer each one's fields take, most derived first.
int Levels(const TypeInfo& type, void* obj, Level (&out)[kMaxDepth]) {
    int n = 0;
    for (const TypeInfo* t = &type; t; t = t->base) {
        // Tested before the write: a chain of 16 types fills the array, and a 17th throws.
        if (n == kMaxDepth)
            throw std::logic_error("Type '" + type.name + "' derives too deeply for reflection");
        out[n++] = {t, obj};
        // A base part can lie at another address than the whole object, so the pointer is
        // converted one step at a time, after the current level has been stored.
        if (t->toBase && t->base) obj = t->toBase(obj);
    }
    return n;
}
}  // namespace

namespace Reflection {

// `level` is written only on a match; on a null result the caller's variable keeps its old value.
const FieldInfo* FindField(const TypeInfo& type, std::string_view name, const TypeInfo** level) {
    for (const TypeInfo* t = &type; t; t = t->base)
        if (t->fields)
            for (auto& f : *t->fields)
                if (f.name == name) {
                    if (level) *level = t;
                    return &f;
                }
    return nullptr;
}

std::vector<const MethodInfo*> FindMethods(const TypeInfo& type, std::string_view name) {
    std::vector<const MethodInfo*> out;
    for (const TypeInfo* t = &type; t; t = t->base)
        if (t->methods)
            for (auto& m : *t->methods)
                if (m.name == name) out.push_back(&m);
    return out;
}

// The kind must match exactly: a method listed with Float is not found by asking for Int.
const MethodInfo* FindMethod(const TypeInfo& type, std::string_view name, ArgKind arg) {
    for (const TypeInfo* t = &type; t; t = t->base)
        if (t->methods)
            for (auto& m : *t->methods)
                if (m.name == name && m.arg == arg) return &m;
    return nullptr;
}

// A version without an argument wins even from a base: if the derived type lists Play(int) and its
// base Play(), the base's is returned.
const MethodInfo* FindMethod(const TypeInfo& type, std::string_view name) {
    auto all = FindMethods(type, name);
    for (auto* m : all)
        if (m->arg == ArgKind::None) return m;
    return all.empty() ? nullptr : all.front();
}

// fromComponent casts to the object's own type before the address becomes void*, which could not
// be adjusted afterwards.
void* Fields(Component* c) {
    return c->GetType().fromComponent(c);
}
const void* Fields(const Component* c) {
    return Fields(const_cast<Component*>(c));
}

void ReadFields(const TypeInfo& type, void* obj, const nlohmann::ordered_json& j, FieldReadContext& ctx,
                bool staged) {
    if (!j.is_object()) detail::WrongKind(ctx, "an object of " + type.name + " fields", j);
    // Base fields and aliases count as known keys here, since FindField searches the whole chain.
    if (ctx.strict)
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!FindField(type, it.key())) {
                FieldPathScope scope(ctx, it.key());
                ctx.Fail(type.name + " has no such field");
            }
    // The fields are read in declaration order, each looked up among the members. A
    // lookup in an ordered object is a scan of its members, fine for the few a record
    // has and not for a server answer with thousands the record does not know: those
    // are indexed once. A repeated key finds its first member either way.
    constexpr size_t kIndexFrom = 16;
    // The keys are views into `j`, which therefore has to stay unchanged while the index is in
    // use.
    std::unordered_map<std::string_view, const nlohmann::ordered_json*> index;
    if (j.size() >= kIndexFrom) {
        index.reserve(j.size());
        for (auto it = j.begin(); it != j.end(); ++it) index.emplace(it.key(), &*it);
    }
    auto member = [&](const std::string& name) -> const nlohmann::ordered_json* {
        if (j.size() >= kIndexFrom) {
            auto it = index.find(name);
            return it == index.end() ? nullptr : it->second;
        }
        auto it = j.find(name);
        return it == j.end() ? nullptr : &*it;
    };
    Level levels[kMaxDepth];
    int n = Levels(type, obj, levels);
    std::vector<std::function<void()>> commits;
    // For C deriving from B deriving from A, the levels are 0=C, 1=B, 2=A, and are visited 2, 1,
    // 0. List order decides, not key order: when data gives both a property and its alias, the one
    // listed later is set last.
    for (int i = n - 1; i >= 0; --i) {
        if (!levels[i].type->fields) continue;
        for (auto& f : *levels[i].type->fields) {
            const nlohmann::ordered_json* value = member(f.name);
            // A field the data does not name keeps its present value.
            if (!value) continue;
            FieldPathScope scope(ctx, f.name);
            if (staged) {
                // An empty function means the value was already read in place, leaving nothing to
                // commit.
                if (auto commit = f.access->Stage(levels[i].ptr, *value, ctx))
                    commits.push_back(std::move(commit));
            } else {
                f.access->Read(levels[i].ptr, *value, ctx);
            }
        }
    }
    // Runs after every read has returned, in the order the fields were staged.
    for (auto& c : commits) c();
}

nlohmann::ordered_json WriteFields(const TypeInfo& type, const void* obj, FieldWriteContext& ctx) {
    // Starts as an object so that a type without fields gives {} and not null.
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    Level levels[kMaxDepth];
    int n = Levels(type, const_cast<void*>(obj), levels);
    for (int i = n - 1; i >= 0; --i) {
        if (!levels[i].type->fields) continue;
        for (auto& f : *levels[i].type->fields)
            if (!f.alias) out[f.name] = f.access->Write(levels[i].ptr, ctx);
    }
    return out;
}

// Both objects must be of `type`: their levels then line up index by index, and one count serves
// both.
void CopyFields(const TypeInfo& type, const void* from, void* to, const FieldCopyContext& ctx) {
    Level src[kMaxDepth], dst[kMaxDepth];
    int n = Levels(type, const_cast<void*>(from), src);
    Levels(type, to, dst);
    for (int i = n - 1; i >= 0; --i) {
        if (!src[i].type->fields) continue;
        for (auto& f : *src[i].type->fields)
            if (!f.alias) f.access->Copy(src[i].ptr, dst[i].ptr, ctx);
    }
}

}  // namespace Reflection

namespace detail {

// Reads unstaged, straight into `obj`, so an exception midway leaves the earlier fields changed.
void ReadRecord(const TypeInfo& type, void* obj, const Json& j, FieldReadContext& ctx) {
    Reflection::ReadFields(type, obj, j, ctx);
}

Json WriteRecord(const TypeInfo& type, const void* obj, FieldWriteContext& ctx) {
    return Reflection::WriteFields(type, obj, ctx);
}

void CopyRecord(const TypeInfo& type, const void* from, void* to, const FieldCopyContext& ctx) {
    Reflection::CopyFields(type, from, to, ctx);
}

}  // namespace detail

}  // namespace engine
