/*
 * Backs the typed templates of JsonUtility with type-erased steps: Parse then Overwrite for
 * reading, Write then Dump for writing. Parse, Overwrite and Dump rethrow the errors they catch as
 * std::runtime_error with the type's name in the message.
 */
#include "engine/core/JsonUtility.h"

#include <stdexcept>

#include "engine/core/JsonReader.h"
#include "engine/core/Reflect.h"

namespace engine {

nlohmann::ordered_json JsonUtility::Parse(std::string_view text, const TypeInfo& type) {
    try {
        return JsonReader::ParseOrdered(text, type.name);
    } catch (const JsonReadError& e) {
        throw std::runtime_error("JsonUtility: not valid JSON: " + std::string(e.what()));
    }
}

// obj must point to the storage that type describes, as a void pointer carries no check. Arrays,
// numbers and null are refused before a field is touched.
void JsonUtility::Overwrite(const nlohmann::ordered_json& j, const TypeInfo& type, void* obj) {
    if (!j.is_object())
        throw std::runtime_error("JsonUtility: " + type.name + ": expected a JSON object, got " +
                                 std::string(j.type_name()));
    FieldReadContext ctx;
    try {
        Reflection::ReadFields(type, obj, j, ctx, /*staged=*/true);
    } catch (const FieldError& e) {
        throw std::runtime_error("JsonUtility: " + type.name + ": " + e.what());
    }
}

nlohmann::ordered_json JsonUtility::Write(const TypeInfo& type, const void* obj) {
    FieldWriteContext ctx;
    return Reflection::WriteFields(type, obj, ctx);
}

std::string JsonUtility::Dump(const nlohmann::ordered_json& j, const TypeInfo& type, bool pretty) {
    try {
        // An indent of -1 puts everything on one line. dump throws type_error for a string that is
        // not valid UTF-8.
        return j.dump(pretty ? 4 : -1);
    } catch (const nlohmann::json::type_error& e) {
        throw std::runtime_error("JsonUtility: " + type.name + ": cannot be written: " + e.what());
    }
}

}  // namespace engine
