#pragma once
// TypeBuilder: what a type's static Reflect(TypeBuilder<T>&) uses to list, once, its
// serialised fields and bindable methods. Scene and template files, Instantiate,
// SendMessage, persistent calls and JsonUtility all work from that one list.
//
//   static void Reflect(engine::TypeBuilder<Splash>& t) {
//       t.Field("progress", &Splash::progress)
//        .Property("volume", &Splash::volume, &Splash::SetVolume)
//        .Method("LoadScene", &Splash::LoadScene);
//   }
// Fields keep the order they are listed in; a type's base fields come before its own.
// An overloaded method name needs a static_cast to pick the overload; an overloaded
// setter is picked by the property's type.

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/core/FieldCodec.h"
#include "engine/core/TypeInfo.h"

namespace engine {

class Component;

// How one field is read, written and copied; `owner` points at the declaring type.
class FieldAccess {
public:
    virtual ~FieldAccess() = default;
    virtual void Read(void* owner, const nlohmann::ordered_json& j, FieldReadContext& ctx) const = 0;
    // Reads into a copy and returns what moves the copy in, so that a later failure
    // can leave the owner as it was. Empty when the field was read in place.
    virtual std::function<void()> Stage(void* owner, const nlohmann::ordered_json& j,
                                        FieldReadContext& ctx) const = 0;
    virtual nlohmann::ordered_json Write(const void* owner, FieldWriteContext& ctx) const = 0;
    virtual void Copy(const void* from, void* to, const FieldCopyContext& ctx) const = 0;
};

struct FieldInfo {
    std::string name;
    std::shared_ptr<const FieldAccess> access;
    // Another spelling of a field (localEulerAngles for localRotation): read, never
    // written or copied.
    bool alias = false;
};

struct MethodInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    // `target` is a component of the declaring type; `value` holds `arg`'s kind.
    std::function<void(Component* target, const MethodArg& value)> invoke;
};

namespace detail {
template <class F>
struct MemberFn;
#define VESKO_MEMBER_FN(QUAL, IS_CONST)               \
    template <class R, class C, class... A>           \
    struct MemberFn<R (C::*)(A...) QUAL> {            \
        using Class = C;                              \
        using Result = R;                             \
        using Args = std::tuple<A...>;                \
        static constexpr size_t arity = sizeof...(A); \
        static constexpr bool isConst = IS_CONST;     \
    };
VESKO_MEMBER_FN(, false)
VESKO_MEMBER_FN(const, true)
VESKO_MEMBER_FN(noexcept, false)
VESKO_MEMBER_FN(const noexcept, true)
#undef VESKO_MEMBER_FN

// Counts property reads in progress, so references know not to defer into a temporary.
class PropertyReadScope {
public:
    explicit PropertyReadScope(FieldReadContext& ctx) : ctx_(ctx) { ++ctx_.propertyDepth; }
    ~PropertyReadScope() { --ctx_.propertyDepth; }
    PropertyReadScope(const PropertyReadScope&) = delete;
    PropertyReadScope& operator=(const PropertyReadScope&) = delete;

private:
    FieldReadContext& ctx_;
};

template <class T, class M>
class MemberFieldAccess final : public FieldAccess {
public:
    explicit MemberFieldAccess(M T::*member) : member_(member) {}
    void Read(void* owner, const nlohmann::ordered_json& j, FieldReadContext& ctx) const override {
        FieldCodec<M>::Read(static_cast<T*>(owner)->*member_, j, ctx);
    }
    std::function<void()> Stage(void* owner, const nlohmann::ordered_json& j,
                                FieldReadContext& ctx) const override {
        T* o = static_cast<T*>(owner);
        if constexpr (std::is_copy_constructible_v<M> && std::is_move_assignable_v<M>) {
            auto copy = std::make_shared<M>(o->*member_);
            FieldCodec<M>::Read(*copy, j, ctx);
            return [o, m = member_, copy] { o->*m = std::move(*copy); };
        } else {
            FieldCodec<M>::Read(o->*member_, j, ctx);
            return {};
        }
    }
    nlohmann::ordered_json Write(const void* owner, FieldWriteContext& ctx) const override {
        return FieldCodec<M>::Write(static_cast<const T*>(owner)->*member_, ctx);
    }
    void Copy(const void* from, void* to, const FieldCopyContext& ctx) const override {
        FieldCodec<M>::Copy(static_cast<const T*>(from)->*member_, static_cast<T*>(to)->*member_, ctx);
    }

private:
    M T::*member_;
};

// A property's setter: a member function of T (or a base) taking the value. Not
// deduced, so that an overloaded setter name resolves to the overload taking V.
template <class T, class V>
class PropertySetter {
public:
    PropertySetter(void (T::*s)(V)) : set_([s](T* o, V v) { (o->*s)(std::move(v)); }) {}
    PropertySetter(void (T::*s)(const V&)) requires(!std::is_reference_v<V>)
        : set_([s](T* o, V v) { (o->*s)(v); }) {}
    // Any other single-argument setter (one returning a value, say).
    template <class S>
    requires(MemberFn<S>::arity == 1 && std::is_base_of_v<typename MemberFn<S>::Class, T>) PropertySetter(S s)
        : set_([s](T* o, V v) { (o->*s)(std::move(v)); }) {}

    void operator()(T* o, V v) const { set_(o, std::move(v)); }

private:
    std::function<void(T*, V)> set_;
};

template <class T, class V, class G>
class PropertyFieldAccess final : public FieldAccess {
public:
    PropertyFieldAccess(G getter, PropertySetter<T, V> setter)
        : getter_(getter), setter_(std::move(setter)) {}
    void Read(void* owner, const nlohmann::ordered_json& j, FieldReadContext& ctx) const override {
        T* o = static_cast<T*>(owner);
        V value = (o->*getter_)();
        {
            PropertyReadScope scope(ctx);
            FieldCodec<V>::Read(value, j, ctx);
        }
        setter_(o, std::move(value));
    }
    std::function<void()> Stage(void* owner, const nlohmann::ordered_json& j,
                                FieldReadContext& ctx) const override {
        T* o = static_cast<T*>(owner);
        auto value = std::make_shared<V>((o->*getter_)());
        {
            PropertyReadScope scope(ctx);
            FieldCodec<V>::Read(*value, j, ctx);
        }
        return [o, s = setter_, value] { s(o, *value); };
    }
    nlohmann::ordered_json Write(const void* owner, FieldWriteContext& ctx) const override {
        return FieldCodec<V>::Write((static_cast<const T*>(owner)->*getter_)(), ctx);
    }
    void Copy(const void* from, void* to, const FieldCopyContext& ctx) const override {
        T* dst = static_cast<T*>(to);
        V value = (dst->*getter_)();
        FieldCodec<V>::Copy((static_cast<const T*>(from)->*getter_)(), value, ctx);
        setter_(dst, std::move(value));
    }

private:
    G getter_;
    PropertySetter<T, V> setter_;
};

template <class G>
using PropertyValue = std::remove_cvref_t<typename MemberFn<G>::Result>;
}  // namespace detail

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    // A data member (of T or a base of T).
    template <class M, class U>
    requires std::is_base_of_v<U, T> TypeBuilder& Field(std::string name, M U::*member) {
        static_assert(!std::is_function_v<M>, "Field takes a data member; bind member functions with Method");
        static_assert(!std::is_pointer_v<M>, "a serialised field cannot be a raw pointer: use Ref<T>");
        M T::*m = member;
        Add(std::move(name), std::make_shared<detail::MemberFieldAccess<T, M>>(m), false);
        return *this;
    }

    // A value reached through a getter and a setter (setting has side effects).
    template <class G>
    TypeBuilder& Property(std::string name, G getter,
                          detail::PropertySetter<T, detail::PropertyValue<G>> setter) {
        return AddProperty(std::move(name), getter, std::move(setter), false);
    }
    // Another name a property can be given in data: read, never written or copied.
    template <class G>
    TypeBuilder& Alias(std::string name, G getter,
                       detail::PropertySetter<T, detail::PropertyValue<G>> setter) {
        return AddProperty(std::move(name), getter, std::move(setter), true);
    }

    // A method that scene data (button click lists) and SendMessage can call: no
    // argument or one bool, int, float or string argument; any result is dropped.
    template <class F>
    TypeBuilder& Method(std::string name, F fn) {
        using Traits = detail::MemberFn<F>;
        using C = typename Traits::Class;
        static_assert(std::is_base_of_v<C, T>, "Method takes a member function of the type or a base");
        static_assert(std::is_base_of_v<Component, T>, "only component types have bindable methods");
        static_assert(Traits::arity <= 1, "a bindable method takes no argument or one");
        MethodInfo m;
        m.name = std::move(name);
        if constexpr (Traits::arity == 0) {
            m.arg = ArgKind::None;
            m.invoke = [fn](Component* c, const MethodArg&) { (static_cast<T*>(c)->*fn)(); };
        } else {
            using A = std::tuple_element_t<0, typename Traits::Args>;
            using D = std::remove_cvref_t<A>;
            static_assert(
                ArgKindOf<A>() != ArgKind::None &&
                    (!std::is_reference_v<A> || std::is_const_v<std::remove_reference_t<A>>),
                "a bindable method's argument is a bool, int, float or string (by value or const&)");
            m.arg = ArgKindOf<A>();
            m.invoke = [fn](Component* c, const MethodArg& v) { (static_cast<T*>(c)->*fn)(std::get<D>(v)); };
        }
        for (auto& other : *Methods())
            if (other.name == m.name && other.arg == m.arg)
                throw std::logic_error("Type '" + info_.name + "' lists method '" + m.name + "' twice");
        Methods()->push_back(std::move(m));
        return *this;
    }

private:
    template <class G>
    TypeBuilder& AddProperty(std::string name, G getter,
                             detail::PropertySetter<T, detail::PropertyValue<G>> setter, bool alias) {
        using GT = detail::MemberFn<G>;
        static_assert(GT::arity == 0 && GT::isConst,
                      "a property's getter is a const member function without arguments");
        static_assert(std::is_base_of_v<typename GT::Class, T>,
                      "a property's getter is a member of the type or a base");
        using V = detail::PropertyValue<G>;
        Add(std::move(name),
            std::make_shared<detail::PropertyFieldAccess<T, V, G>>(getter, std::move(setter)), alias);
        return *this;
    }

    void Add(std::string name, std::shared_ptr<const FieldAccess> access, bool alias) {
        for (const TypeInfo* t = &info_; t; t = t->base)
            if (t->fields)
                for (auto& f : *t->fields)
                    if (f.name == name)
                        throw std::logic_error("Type '" + info_.name + "' lists field '" + name + "' twice");
        Fields()->push_back(FieldInfo{std::move(name), std::move(access), alias});
    }
    std::vector<FieldInfo>* Fields() { return info_.fields; }
    std::vector<MethodInfo>* Methods() { return info_.methods; }

    TypeInfo& info_;
};

template <class T>
void ReflectInto(TypeInfo& info) {
    if constexpr (std::is_base_of_v<Component, T>)
        info.fromComponent = [](Component* c) -> void* { return static_cast<T*>(c); };
    if constexpr (!std::is_void_v<typename T::Super>)
        info.toBase = [](void* p) -> void* { return static_cast<typename T::Super*>(static_cast<T*>(p)); };
    if constexpr (requires(TypeBuilder<T> & b) { T::Reflect(b); }) {
        // One list per type for the life of the program, like the type description itself.
        static std::vector<FieldInfo> fields;
        static std::vector<MethodInfo> methods;
        info.fields = &fields;
        info.methods = &methods;
        TypeBuilder<T> builder(info);
        T::Reflect(builder);
    }
}

// Queries over a type and its bases.
namespace Reflection {
// The field named `name` on the type or a base; `level` gets the declaring type.
const FieldInfo* FindField(const TypeInfo& type, std::string_view name, const TypeInfo** level = nullptr);
// The method of that name, the most derived type's first: the one without an argument
// if there is one, else the first listed; or the one taking `arg`.
const MethodInfo* FindMethod(const TypeInfo& type, std::string_view name);
const MethodInfo* FindMethod(const TypeInfo& type, std::string_view name, ArgKind arg);
// Every method of that name on the type and its bases.
std::vector<const MethodInfo*> FindMethods(const TypeInfo& type, std::string_view name);

// A component as a pointer to its own most derived reflected type, for the calls below.
void* Fields(Component* c);
const void* Fields(const Component* c);

// Reads the fields that `j` (an object) names into `obj`, a `type`. Strict contexts
// fail on keys that are not fields. Staged: nothing changes unless every field reads.
void ReadFields(const TypeInfo& type, void* obj, const nlohmann::ordered_json& j, FieldReadContext& ctx,
                bool staged = false);
// The fields as an object in declaration order, base fields first.
nlohmann::ordered_json WriteFields(const TypeInfo& type, const void* obj, FieldWriteContext& ctx);
void CopyFields(const TypeInfo& type, const void* from, void* to, const FieldCopyContext& ctx);
}  // namespace Reflection

}  // namespace engine
