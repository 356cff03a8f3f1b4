#pragma once
// JSON text to and from records (VESKO_RECORD) and components, through their reflected
// fields: the SDK's records and the servers' payloads. Output is compact, members in
// declaration order with base fields first. Reading changes only what the text names:
// missing keys keep the object's values, unknown keys are ignored, and a value of the
// wrong kind is a std::runtime_error naming the field, with the object left as it was.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/core/TypeBuilder.h"

namespace engine {

class JsonUtility {
public:
    template <class T>
    static T FromJson(std::string_view text) {
        static_assert(!std::is_base_of_v<Component, T>,
                      "a component cannot be made from JSON: use FromJsonOverwrite on an existing one");
        T obj{};
        FromJsonOverwrite(text, obj);
        return obj;
    }

    template <class T>
    static void FromJsonOverwrite(std::string_view text, T& obj) {
        Overwrite(Parse(text, Type(obj)), Type(obj), Target(obj));
    }

    template <class T>
    static std::string ToJson(const T& obj, bool prettyPrint = false) {
        return Dump(ToJsonValue(obj), Type(obj), prettyPrint);
    }

    // The same on parsed documents.
    template <class T>
    static nlohmann::ordered_json ToJsonValue(const T& obj) {
        return Write(Type(obj), Target(obj));
    }
    template <class T>
    static T FromJsonValue(const nlohmann::ordered_json& j) {
        static_assert(!std::is_base_of_v<Component, T>,
                      "a component cannot be made from JSON: use FromJsonOverwrite on an existing one");
        T obj{};
        Overwrite(j, TypeOf<T>(), &obj);
        return obj;
    }
    template <class T>
    static void FromJsonValueOverwrite(const nlohmann::ordered_json& j, T& obj) {
        Overwrite(j, Type(obj), Target(obj));
    }

private:
    template <class T>
    static const TypeInfo& Type(const T& obj) {
        if constexpr (std::is_base_of_v<Component, T>)
            return obj.GetType();
        else
            return TypeOf<T>();
    }
    template <class T>
    static void* Target(T& obj) {
        if constexpr (std::is_base_of_v<Component, T>)
            return Reflection::Fields(static_cast<Component*>(&obj));
        else
            return &obj;
    }
    template <class T>
    static const void* Target(const T& obj) {
        if constexpr (std::is_base_of_v<Component, T>)
            return Reflection::Fields(static_cast<const Component*>(&obj));
        else
            return &obj;
    }

    static nlohmann::ordered_json Parse(std::string_view text, const TypeInfo& type);
    static void Overwrite(const nlohmann::ordered_json& j, const TypeInfo& type, void* obj);
    static nlohmann::ordered_json Write(const TypeInfo& type, const void* obj);
    static std::string Dump(const nlohmann::ordered_json& j, const TypeInfo& type, bool pretty);
};

}  // namespace engine
