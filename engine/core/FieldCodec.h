#pragma once
// FieldCodec<T>: how a serialised field of type T is read from JSON, written to JSON
// and copied for Instantiate. Every kind a field can have is one specialisation here
// (types that bring their own, such as ActionEvent and TemplateRef, specialise it next
// to their definition):
//   static void Read(T& value, const nlohmann::ordered_json& j, FieldReadContext& ctx);
//   static nlohmann::ordered_json Write(const T& value, FieldWriteContext& ctx);
//   static void Copy(const T& from, T& to, const FieldCopyContext& ctx);
// Reads change only what the JSON names: keys missing from an object keep their values.

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/EnumNames.h"
#include "engine/core/FieldContext.h"
#include "engine/core/MathTypes.h"
#include "engine/core/Ref.h"
#include "engine/core/Resources.h"
#include "engine/core/TypeInfo.h"

namespace engine {

class Object;
class GameObject;

template <class T>
inline constexpr bool kNoFieldCodec = false;

template <class T>
struct FieldCodec {
    static_assert(
        kNoFieldCodec<T>,
        "this type cannot be a serialised field: use a number, bool, string, named enum (VESKO_ENUM), "
        "math type, std::vector, std::map<std::string, T>, std::optional, a record (VESKO_RECORD), "
        "Ref<T>, TemplateRef, std::shared_ptr<resource>, ActionEvent or nlohmann::ordered_json");
};

namespace detail {
using Json = nlohmann::ordered_json;

[[noreturn]] void WrongKind(const FieldReadContext& ctx, std::string_view expected, const Json& got);
// The double whose shortest form is the float's shortest form, so 0.1f writes as 0.1.
double FloatToJson(float v);
// Fixed-size float tuples (vectors, quaternions, colours, rectangles): an array of n
// numbers or an object with the named members (members missing keep their value).
void ReadFloats(float* const* out, const char* const* names, int n, const Json& j, FieldReadContext& ctx);
Json WriteFloats(const float* in, const char* const* names, int n);
// "#RRGGBB" or "#RRGGBBAA".
bool ParseHexColor(std::string_view text, Color& out);

// References to world objects. `assign` gets the target and throws FieldError (with an
// empty path) when it is of the wrong kind.
void ReadObjectReference(const Json& j, FieldReadContext& ctx, const std::function<void(Object*)>& assign);
Json WriteObjectReference(const Object* o, FieldWriteContext& ctx);
// The first component of `o` (a game object) that `matches`, else null.
Object* FirstComponent(Object* o, bool (*matches)(Object*));
bool IsGameObject(const Object* o);
std::string DescribeObject(const Object* o);

// The resource and template paths that data named, so that writing gives the path back.
void NoteResourcePath(const std::shared_ptr<const void>& resource, const std::string& path);
const std::string* ResourcePathOf(const void* resource);
void NoteTemplatePath(const Object* templateRoot, const std::string& path);
const std::string* TemplatePathOf(const Object* o);
[[noreturn]] void FailResource(FieldReadContext& ctx, const std::string& path, const char* error);

// Records: field by field through their reflected fields.
void ReadRecord(const TypeInfo& type, void* obj, const Json& j, FieldReadContext& ctx);
Json WriteRecord(const TypeInfo& type, const void* obj, FieldWriteContext& ctx);
void CopyRecord(const TypeInfo& type, const void* from, void* to, const FieldCopyContext& ctx);

template <class T>
std::string TypeLabel() {
    if constexpr (std::is_same_v<T, GameObject>)
        return "GameObject";
    else if constexpr (requires { T::kTypeName; })
        return std::string(T::kTypeName);
    else
        return "Object";
}

template <class T>
T* ObjectAs(Object* o) {
    if (!o) return nullptr;
    if (auto* p = dynamic_cast<T*>(o)) return p;
    if constexpr (!std::is_same_v<T, GameObject> && !std::is_same_v<T, Object>) {
        // An object named for a component field means that object's component of the field's type.
        if (IsGameObject(o)) {
            Object* c = FirstComponent(o, [](Object* x) { return dynamic_cast<T*>(x) != nullptr; });
            if (c) return dynamic_cast<T*>(c);
            throw FieldError({}, DescribeObject(o) + " has no " + TypeLabel<T>());
        }
    }
    throw FieldError({}, DescribeObject(o) + " is not a " + TypeLabel<T>());
}
}  // namespace detail

template <>
struct FieldCodec<bool> {
    static void Read(bool& v, const detail::Json& j, FieldReadContext& ctx) {
        if (!j.is_boolean()) detail::WrongKind(ctx, "true or false", j);
        v = j.get<bool>();
    }
    static detail::Json Write(bool v, FieldWriteContext&) { return v; }
    static void Copy(bool from, bool& to, const FieldCopyContext&) { to = from; }
};

template <class T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
         !std::is_same_v<T, char8_t> && !std::is_same_v<T, char16_t> && !std::is_same_v<T, char32_t> &&
         !std::is_same_v<T, wchar_t>) struct FieldCodec<T> {
    static void Read(T& v, const detail::Json& j, FieldReadContext& ctx) {
        if (j.is_number_unsigned()) {
            auto u = j.get<uint64_t>();
            if (!std::in_range<T>(u)) ctx.Fail(j.dump() + " is out of range");
            v = static_cast<T>(u);
        } else if (j.is_number_integer()) {
            auto s = j.get<int64_t>();
            if (!std::in_range<T>(s)) ctx.Fail(j.dump() + " is out of range");
            v = static_cast<T>(s);
        } else if (j.is_number_float()) {
            double d = j.get<double>();
            if (std::trunc(d) != d) detail::WrongKind(ctx, "a whole number", j);
            // Bounds as exact powers of two: T's max rounds up to 2^digits as a double, and
            // converting that back to T would be undefined.
            const double top = std::ldexp(1.0, std::numeric_limits<T>::digits);
            const double bottom = std::is_signed_v<T> ? -top : 0.0;
            if (!(d >= bottom && d < top)) ctx.Fail(j.dump() + " is out of range");
            v = static_cast<T>(d);
        } else {
            detail::WrongKind(ctx, "a whole number", j);
        }
    }
    static detail::Json Write(T v, FieldWriteContext&) { return v; }
    static void Copy(T from, T& to, const FieldCopyContext&) { to = from; }
};

template <class T>
requires std::is_floating_point_v<T>
struct FieldCodec<T> {
    static void Read(T& v, const detail::Json& j, FieldReadContext& ctx) {
        if (!j.is_number()) detail::WrongKind(ctx, "a number", j);
        double d = j.get<double>();
        if (std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max()))
            ctx.Fail(j.dump() + " is out of range");
        v = static_cast<T>(d);
    }
    static detail::Json Write(T v, FieldWriteContext&) {
        if constexpr (std::is_same_v<T, float>)
            return detail::FloatToJson(v);
        else
            return static_cast<double>(v);
    }
    static void Copy(T from, T& to, const FieldCopyContext&) { to = from; }
};

template <>
struct FieldCodec<std::string> {
    static void Read(std::string& v, const detail::Json& j, FieldReadContext& ctx) {
        if (!j.is_string()) detail::WrongKind(ctx, "a string", j);
        v = j.get_ref<const std::string&>();
    }
    static detail::Json Write(const std::string& v, FieldWriteContext&) { return v; }
    static void Copy(const std::string& from, std::string& to, const FieldCopyContext&) { to = from; }
};

// Enums by name; a number is taken too when it is one of the enum's values.
template <NamedEnum E>
struct FieldCodec<E> {
    static void Read(E& v, const detail::Json& j, FieldReadContext& ctx) {
        const EnumNames<E>& names = NamesOf<E>();
        std::optional<E> parsed;
        if (j.is_string())
            parsed = names.Parse(j.get_ref<const std::string&>());
        else if (j.is_number_integer())
            parsed = names.FromInteger(j.get<int64_t>());
        else
            detail::WrongKind(ctx, "one of " + names.List(), j);
        if (!parsed) ctx.Fail(j.dump() + " is not one of " + names.List());
        v = *parsed;
    }
    static detail::Json Write(E v, FieldWriteContext&) {
        if (const std::string* n = NamesOf<E>().Name(v)) return *n;
        return static_cast<int64_t>(v);
    }
    static void Copy(E from, E& to, const FieldCopyContext&) { to = from; }
};

namespace detail {
inline constexpr const char* kXY[] = {"x", "y"};
inline constexpr const char* kXYZ[] = {"x", "y", "z"};
inline constexpr const char* kXYZW[] = {"x", "y", "z", "w"};
inline constexpr const char* kRGBA[] = {"r", "g", "b", "a"};
inline constexpr const char* kRect[] = {"x", "y", "width", "height"};

// Math types as float tuples, member by member.
template <class T, const char* const* Names, auto... Members>
struct FloatTupleCodec {
    static constexpr int N = sizeof...(Members);
    static void Read(T& v, const Json& j, FieldReadContext& ctx) {
        float* out[] = {&(v.*Members)...};
        ReadFloats(out, Names, N, j, ctx);
    }
    static Json Write(const T& v, FieldWriteContext&) {
        const float in[] = {(v.*Members)...};
        return WriteFloats(in, Names, N);
    }
    static void Copy(const T& from, T& to, const FieldCopyContext&) { to = from; }
};
}  // namespace detail

template <>
struct FieldCodec<Vector2> : detail::FloatTupleCodec<Vector2, detail::kXY, &Vector2::x, &Vector2::y> {};
template <>
struct FieldCodec<Vector3>
    : detail::FloatTupleCodec<Vector3, detail::kXYZ, &Vector3::x, &Vector3::y, &Vector3::z> {};
template <>
struct FieldCodec<Vector4>
    : detail::FloatTupleCodec<Vector4, detail::kXYZW, &Vector4::x, &Vector4::y, &Vector4::z, &Vector4::w> {};
template <>
struct FieldCodec<Quaternion> : detail::FloatTupleCodec<Quaternion, detail::kXYZW, &Quaternion::x,
                                                        &Quaternion::y, &Quaternion::z, &Quaternion::w> {};
template <>
struct FieldCodec<Rect>
    : detail::FloatTupleCodec<Rect, detail::kRect, &Rect::x, &Rect::y, &Rect::width, &Rect::height> {};

// Colours also as "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldCodec<Color> {
    using Tuple = detail::FloatTupleCodec<Color, detail::kRGBA, &Color::r, &Color::g, &Color::b, &Color::a>;
    static void Read(Color& v, const detail::Json& j, FieldReadContext& ctx) {
        if (j.is_string()) {
            if (!detail::ParseHexColor(j.get_ref<const std::string&>(), v))
                ctx.Fail(j.dump() + " is not a colour (\"#RRGGBB\" or \"#RRGGBBAA\")");
            return;
        }
        Tuple::Read(v, j, ctx);
    }
    static detail::Json Write(const Color& v, FieldWriteContext& ctx) { return Tuple::Write(v, ctx); }
    static void Copy(const Color& from, Color& to, const FieldCopyContext&) { to = from; }
};

// Arrays replace the whole list.
template <class T, class A>
struct FieldCodec<std::vector<T, A>> {
    static void Read(std::vector<T, A>& v, const detail::Json& j, FieldReadContext& ctx) {
        if (!j.is_array()) detail::WrongKind(ctx, "an array", j);
        // Sized once, then read in place: deferred references keep element addresses.
        v.clear();
        v.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            FieldPathScope scope(ctx, i);
            if constexpr (std::is_same_v<T, bool>) {
                bool b = false;
                FieldCodec<bool>::Read(b, j[i], ctx);
                v[i] = b;
            } else {
                FieldCodec<T>::Read(v[i], j[i], ctx);
            }
        }
    }
    static detail::Json Write(const std::vector<T, A>& v, FieldWriteContext& ctx) {
        detail::Json out = detail::Json::array();
        for (size_t i = 0; i < v.size(); ++i) {
            if constexpr (std::is_same_v<T, bool>)
                out.push_back(static_cast<bool>(v[i]));
            else
                out.push_back(FieldCodec<T>::Write(v[i], ctx));
        }
        return out;
    }
    static void Copy(const std::vector<T, A>& from, std::vector<T, A>& to, const FieldCopyContext& ctx) {
        if constexpr (std::is_trivially_copyable_v<T> || std::is_same_v<T, std::string> ||
                      std::is_same_v<T, bool>) {
            to = from;
        } else {
            to.clear();
            to.resize(from.size());
            for (size_t i = 0; i < from.size(); ++i) FieldCodec<T>::Copy(from[i], to[i], ctx);
        }
    }
};

// Objects with string keys replace the whole map.
template <class T, class C, class A>
struct FieldCodec<std::map<std::string, T, C, A>> {
    using Map = std::map<std::string, T, C, A>;
    static void Read(Map& v, const detail::Json& j, FieldReadContext& ctx) {
        if (!j.is_object()) detail::WrongKind(ctx, "an object", j);
        v.clear();
        for (auto& [key, value] : j.items()) {
            FieldPathScope scope(ctx, key);
            FieldCodec<T>::Read(v[key], value, ctx);
        }
    }
    static detail::Json Write(const Map& v, FieldWriteContext& ctx) {
        detail::Json out = detail::Json::object();
        // The map's keys are distinct already: appending spares the ordered object's
        // search of every earlier member for each one.
        auto& members =
            static_cast<detail::Json::object_t::Container&>(*out.get_ptr<detail::Json::object_t*>());
        members.reserve(v.size());
        for (auto& [key, value] : v) members.emplace_back(key, FieldCodec<T>::Write(value, ctx));
        return out;
    }
    static void Copy(const Map& from, Map& to, const FieldCopyContext& ctx) {
        to.clear();
        for (auto& [key, value] : from) FieldCodec<T>::Copy(value, to[key], ctx);
    }
};

// Free-form data, kept as it is, member order included.
template <>
struct FieldCodec<nlohmann::ordered_json> {
    static void Read(detail::Json& v, const detail::Json& j, FieldReadContext&) { v = j; }
    static detail::Json Write(const detail::Json& v, FieldWriteContext&) { return v; }
    static void Copy(const detail::Json& from, detail::Json& to, const FieldCopyContext&) { to = from; }
};

// null is "no value".
template <class T>
struct FieldCodec<std::optional<T>> {
    static void Read(std::optional<T>& v, const detail::Json& j, FieldReadContext& ctx) {
        if (j.is_null()) {
            v.reset();
            return;
        }
        // From a value, not emplace(): clang settles whether a record nested in another has a
        // default constructor before it reads the member defaults, and says it has none.
        if (!v) v.emplace(T{});
        FieldCodec<T>::Read(*v, j, ctx);
    }
    static detail::Json Write(const std::optional<T>& v, FieldWriteContext& ctx) {
        return v ? FieldCodec<T>::Write(*v, ctx) : detail::Json();
    }
    static void Copy(const std::optional<T>& from, std::optional<T>& to, const FieldCopyContext& ctx) {
        if (!from) {
            to.reset();
            return;
        }
        if (!to) to.emplace(T{});
        FieldCodec<T>::Copy(*from, *to, ctx);
    }
};

// A plain struct that declares VESKO_RECORD and a static Reflect.
template <class T>
concept ReflectedRecord = std::is_class_v<T> && requires {
    T::kTypeName;
} && !std::is_base_of_v<Object, T>;

template <ReflectedRecord T>
struct FieldCodec<T> {
    static void Read(T& v, const detail::Json& j, FieldReadContext& ctx) {
        if (!j.is_object()) detail::WrongKind(ctx, "an object", j);
        detail::ReadRecord(TypeOf<T>(), &v, j, ctx);
    }
    static detail::Json Write(const T& v, FieldWriteContext& ctx) {
        return detail::WriteRecord(TypeOf<T>(), &v, ctx);
    }
    static void Copy(const T& from, T& to, const FieldCopyContext& ctx) {
        detail::CopyRecord(TypeOf<T>(), &from, &to, ctx);
    }
};

// A weak handle to an object or component: {"ref": "<id>"} in a scene or template file,
// {"template": "<path>"} for a template (or its component), {"instanceID": n} for a live
// object, or null.
template <class T>
struct FieldCodec<Ref<T>> {
    static void Read(Ref<T>& v, const detail::Json& j, FieldReadContext& ctx) {
        if (j.is_null()) {
            v.reset();
            return;
        }
        Ref<T>* target = &v;
        detail::ReadObjectReference(j, ctx,
                                    [target](Object* o) { *target = Ref<T>(detail::ObjectAs<T>(o)); });
    }
    static detail::Json Write(const Ref<T>& v, FieldWriteContext& ctx) {
        T* p = v.get();
        return detail::WriteObjectReference(p, ctx);
    }
    static void Copy(const Ref<T>& from, Ref<T>& to, const FieldCopyContext& ctx) {
        T* p = from.get();
        Object* mapped = ctx.Remap(p);
        to = mapped == p ? from : Ref<T>(static_cast<T*>(mapped));
    }
};

// A resource by path: {"resource": "<path>"} (or just the path), loaded through the
// resource store as T.
template <class T>
struct FieldCodec<std::shared_ptr<T>> {
    static void Read(std::shared_ptr<T>& v, const detail::Json& j, FieldReadContext& ctx) {
        if (j.is_null()) {
            v.reset();
            return;
        }
        const detail::Json* path = &j;
        if (j.is_object() && j.size() == 1 && j.contains("resource")) path = &j["resource"];
        if (!path->is_string()) detail::WrongKind(ctx, "a resource ({\"resource\": path} or null)", j);
        const std::string& p = path->get_ref<const std::string&>();
        std::shared_ptr<T> loaded;
        try {
            loaded = Resources::Load<T>(p);
        } catch (const ResourceError& e) {
            detail::FailResource(ctx, p, e.what());
        }
        if (!loaded) detail::FailResource(ctx, p, nullptr);
        detail::NoteResourcePath(loaded, p);
        v = std::move(loaded);
    }
    static detail::Json Write(const std::shared_ptr<T>& v, FieldWriteContext&) {
        if (!v) return nullptr;
        if (const std::string* p = detail::ResourcePathOf(v.get())) return detail::Json{{"resource", *p}};
        return nullptr;
    }
    static void Copy(const std::shared_ptr<T>& from, std::shared_ptr<T>& to, const FieldCopyContext&) {
        to = from;
    }
};

}  // namespace engine
