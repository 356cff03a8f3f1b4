#pragma once
// Names of an enum's values, so that serialised fields and JSON records spell enums by
// name. Declare once next to the enum:
//   enum class LoadSceneMode { Single, Additive };
//   VESKO_ENUM(LoadSceneMode, Single, Additive)            // at namespace scope
//   VESKO_NESTED_ENUM(State, Idle, Running)                // inside the class that declares State
// The lookup goes through argument-dependent lookup, so the macro works in any namespace.

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

// The values and names of one enum, in declaration order.
template <class E>
class EnumNames {
public:
    EnumNames(const E* values, size_t count, std::string_view names) {
        // `names` is the macro's stringised list: "A, B ,C".
        size_t i = 0;
        while (!names.empty() && i < count) {
            size_t comma = names.find(',');
            std::string_view item = names.substr(0, comma);
            while (!item.empty() && (item.front() == ' ' || item.front() == '\n' || item.front() == '\t'))
                item.remove_prefix(1);
            while (!item.empty() && (item.back() == ' ' || item.back() == '\n' || item.back() == '\t'))
                item.remove_suffix(1);
            entries_.push_back({values[i++], std::string(item)});
            if (comma == std::string_view::npos) break;
            names.remove_prefix(comma + 1);
        }
    }

    std::optional<E> Parse(std::string_view name) const {
        for (auto& e : entries_)
            if (e.name == name) return e.value;
        return std::nullopt;
    }
    std::optional<E> FromInteger(int64_t v) const {
        for (auto& e : entries_)
            if (static_cast<int64_t>(e.value) == v) return e.value;
        return std::nullopt;
    }
    // Null for a value that has no name (a cast integer).
    const std::string* Name(E value) const {
        for (auto& e : entries_)
            if (e.value == value) return &e.name;
        return nullptr;
    }
    std::string List() const {
        std::string out;
        for (auto& e : entries_) out += (out.empty() ? "" : ", ") + e.name;
        return out;
    }

private:
    struct Entry {
        E value;
        std::string name;
    };
    std::vector<Entry> entries_;
};

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
    { VeskoEnumNames(e) } -> std::same_as<const EnumNames<E>&>;
};

template <NamedEnum E>
const EnumNames<E>& NamesOf() {
    return VeskoEnumNames(E{});
}

}  // namespace engine

#define VESKO_ENUM_TABLE_BODY(E, ...)                                                                        \
    {                                                                                                        \
        using enum E;                                                                                        \
        static const E values[] = {__VA_ARGS__};                                                             \
        static const ::engine::EnumNames<E> table(values, sizeof(values) / sizeof(values[0]), #__VA_ARGS__); \
        return table;                                                                                        \
    }

#define VESKO_ENUM(E, ...)                                                  \
    [[maybe_unused]] inline const ::engine::EnumNames<E>& VeskoEnumNames(E) \
        VESKO_ENUM_TABLE_BODY(E, __VA_ARGS__)

#define VESKO_NESTED_ENUM(E, ...) \
    friend const ::engine::EnumNames<E>& VeskoEnumNames(E) VESKO_ENUM_TABLE_BODY(E, __VA_ARGS__)
