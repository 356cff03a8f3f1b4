#pragma once
// Run-time type descriptions of components and records: the name scene files use,
// the factory, which per-frame callbacks a component overrides, and (through
// TypeBuilder) the serialised fields and bindable methods each type lists once.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace engine {

class Component;
struct FieldInfo;
struct MethodInfo;
template <class T>
class TypeBuilder;
template <class T>
struct FieldCodec;
struct FieldReadContext;
struct FieldWriteContext;
class FieldCopyContext;

// The argument kinds a bindable method can take.
enum class ArgKind { None, Bool, Int, Float, String };
const char* ArgKindName(ArgKind kind);
using MethodArg = std::variant<std::monostate, bool, int, float, std::string>;
ArgKind KindOf(const MethodArg& arg);

template <class A>
constexpr ArgKind ArgKindOf() {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<D, bool>)
        return ArgKind::Bool;
    else if constexpr (std::is_same_v<D, int>)
        return ArgKind::Int;
    else if constexpr (std::is_same_v<D, float>)
        return ArgKind::Float;
    else if constexpr (std::is_same_v<D, std::string>)
        return ArgKind::String;
    else
        return ArgKind::None;
}

// Per-frame callbacks a component type overrides; the world only lists a component
// for the phases it takes part in.
enum CallbackFlags : uint32_t {
    kHasUpdate = 1u << 0,
    kHasLateUpdate = 1u << 1,
    kHasFixedUpdate = 1u << 2,
};

struct TypeInfo {
    std::string name;
    const TypeInfo* base = nullptr;
    std::function<Component*()> create;  // null for abstract and record types
    uint32_t callbacks = 0;
    bool isComponent = false;
    bool isTransform = false;
    std::vector<FieldInfo>* fields = nullptr;    // own fields, base fields in base
    std::vector<MethodInfo>* methods = nullptr;  // own methods
    // Pointer conversions for reaching each level's fields: a component viewed as this
    // type (component types), and this type's pointer viewed as its base's.
    void* (*fromComponent)(Component*) = nullptr;
    void* (*toBase)(void*) = nullptr;

    bool IsA(const TypeInfo& other) const {
        for (const TypeInfo* t = this; t; t = t->base)
            if (t == &other) return true;
        return false;
    }
};

// Component types registered by name, for scene files and templates. Each layer's
// RegisterTypes() fills it; a type nobody registered is an unknown type in data.
class TypeRegistry {
public:
    static bool Register(const TypeInfo& type);
    static const TypeInfo* Find(std::string_view name);
    static std::vector<const TypeInfo*> All();
};

// The description of T, built on first use. Defined in Reflect.h, which only the files
// that describe types or read their fields include; elsewhere a component type answers
// T::StaticType().
template <class T>
const TypeInfo& TypeOf();
// Fills a type's fields and methods from its static Reflect (TypeBuilder.h).
template <class T>
void ReflectInto(TypeInfo& info);

}  // namespace engine

// Declares a reflected component type. Use inside the class body:
//   class Splash : public engine::Behaviour { VESKO_TYPE(Splash, engine::Behaviour) ... };
// and define it once in its source file (which includes engine/core/Reflect.h) with
// VESKO_REGISTER(Splash).
#define VESKO_TYPE(T, BASE)                                    \
public:                                                        \
    using Super = BASE;                                        \
    static constexpr std::string_view kTypeName = #T;          \
    /* both defined by VESKO_REGISTER(T) in the source file */ \
    static const ::engine::TypeInfo& StaticType();             \
    const ::engine::TypeInfo& GetType() const override;        \
    /* a Reflect declared private is still found */            \
    template <class VeskoReflected>                            \
    friend void ::engine::ReflectInto(::engine::TypeInfo&);    \
                                                               \
private:

// Declares a reflected record: a plain struct of JSON data (not a component) with a
// static Reflect(TypeBuilder<T>&) listing its fields. Use inside the struct body.
#define VESKO_RECORD(T)                               \
public:                                               \
    using Super = void;                               \
    static constexpr std::string_view kTypeName = #T; \
    template <class VeskoReflected>                   \
    friend void ::engine::ReflectInto(::engine::TypeInfo&);

// A record that extends another record; the base's fields come first.
#define VESKO_RECORD_EXTENDS(T, BASE)                 \
public:                                               \
    using Super = BASE;                               \
    static constexpr std::string_view kTypeName = #T; \
    template <class VeskoReflected>                   \
    friend void ::engine::ReflectInto(::engine::TypeInfo&);

#define VESKO_CONCAT_INNER(a, b) a##b
#define VESKO_CONCAT(a, b) VESKO_CONCAT_INNER(a, b)
// Defines a component type's StaticType() and GetType(); its source file includes
// Reflect.h. Registering the type by name is its layer's RegisterTypes() job.
#define VESKO_REGISTER(T)                          \
    const ::engine::TypeInfo& T::StaticType() {    \
        return ::engine::TypeOf<T>();              \
    }                                              \
    const ::engine::TypeInfo& T::GetType() const { \
        return StaticType();                       \
    }
