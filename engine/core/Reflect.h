#pragma once
// What a source file includes to describe types (a Reflect body, VESKO_REGISTER) or to
// read and write their fields: the type builder, the field codecs and TypeOf<T>.
// Headers include Component.h or TypeInfo.h only, so that the JSON machinery is
// compiled where it is used rather than in every file that names a component.

#include <string>
#include <type_traits>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"

namespace engine {

template <class T>
const TypeInfo& TypeOf() {
    static const TypeInfo info = [] {
        TypeInfo t;
        t.name = std::string(T::kTypeName);
        // A component's base is described in its own source file.
        if constexpr (std::is_base_of_v<Component, T> && !std::is_same_v<T, Component>) {
            // Typed component lookups trust the declared chain of bases to be the real one.
            static_assert(std::is_base_of_v<typename T::Super, T>, "VESKO_TYPE names a base the type lacks");
            t.base = &T::Super::StaticType();
        } else if constexpr (!std::is_void_v<typename T::Super>)
            t.base = &TypeOf<typename T::Super>();
        if constexpr (std::is_base_of_v<Component, T>) {
            t.isComponent = true;
            t.isTransform = std::is_base_of_v<Transform, T>;
            if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
                t.create = []() -> Component* { return new T(); };
            // A callback counts as overridden when T (or a base below Component) declares it.
            if constexpr (!std::is_same_v<decltype(&T::Update), decltype(&Component::Update)>)
                t.callbacks |= kHasUpdate;
            if constexpr (!std::is_same_v<decltype(&T::LateUpdate), decltype(&Component::LateUpdate)>)
                t.callbacks |= kHasLateUpdate;
            if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), decltype(&Component::FixedUpdate)>)
                t.callbacks |= kHasFixedUpdate;
        }
        ReflectInto<T>(t);
        return t;
    }();
    return info;
}

}  // namespace engine
