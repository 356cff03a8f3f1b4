/*
 * Converts constraint flags to and from JSON through one table of names. Reading accepts a number
 * or names joined by '|', while writing gives a single name where one fits the whole value and
 * otherwise joins the single flags.
 */
#include "engine/physics/RigidbodyConstraints.h"
#include "engine/core/Reflect.h"

#include <string>
#include <string_view>

namespace engine {

namespace {
struct Named {
    const char* name;
    RigidbodyConstraints value;
};
// Combined names first, so that writing picks the shortest spelling.
constexpr Named kNames[] = {
    {"None", RigidbodyConstraints::None},
    {"FreezeAll", RigidbodyConstraints::FreezeAll},
    {"FreezePosition", RigidbodyConstraints::FreezePosition},
    {"FreezeRotation", RigidbodyConstraints::FreezeRotation},
    {"FreezePositionX", RigidbodyConstraints::FreezePositionX},
    {"FreezePositionY", RigidbodyConstraints::FreezePositionY},
    {"FreezePositionZ", RigidbodyConstraints::FreezePositionZ},
    {"FreezeRotationX", RigidbodyConstraints::FreezeRotationX},
    {"FreezeRotationY", RigidbodyConstraints::FreezeRotationY},
    {"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
};
// The mask of accepted bits; a number with a bit outside it is refused.
constexpr uint32_t kAllBits = static_cast<uint32_t>(RigidbodyConstraints::FreezeAll);

// The result is a view into the caller's text, so that text must outlive it. Blank input gives an
// empty view.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

std::string NameList() {
    std::string out;
    for (auto& n : kNames) out += (out.empty() ? "" : ", ") + std::string(n.name);
    return out;
}
}  // namespace

void FieldCodec<RigidbodyConstraints>::Read(RigidbodyConstraints& v, const nlohmann::ordered_json& j,
                                            FieldReadContext& ctx) {
    if (j.is_number_integer()) {
        int64_t n = j.get<int64_t>();
        // Tested in 64 bits, before narrowing: 4294967296 would otherwise be cut to 0 and pass as
        // None.
        if (n < 0 || (static_cast<uint64_t>(n) & ~static_cast<uint64_t>(kAllBits)) != 0)
            ctx.Fail(j.dump() + " is not a combination of rigid body constraint flags");
        v = static_cast<RigidbodyConstraints>(static_cast<uint32_t>(n));
        return;
    }
    if (!j.is_string()) detail::WrongKind(ctx, "flag names joined by '|' or a number", j);
    std::string_view rest = j.get_ref<const std::string&>();
    // Gathered apart from v, which is set only after the last name.
    RigidbodyConstraints out = RigidbodyConstraints::None;
    while (true) {
        size_t bar = rest.find('|');
        // "FreezePositionX | FreezeRotation" gives two items, the last one taken whole because no
        // bar follows. Empty text or a trailing bar gives an empty item, which matches no name.
        // Repeated names do no harm, since flags are or-ed.
        std::string_view item = Trim(rest.substr(0, bar));
        bool found = false;
        for (auto& n : kNames)
            if (item == n.name) {
                out |= n.value;
                found = true;
                break;
            }
        if (!found) ctx.Fail("'" + std::string(item) + "' is not one of " + NameList());
        if (bar == std::string_view::npos) break;
        rest.remove_prefix(bar + 1);
    }
    v = out;
}

nlohmann::ordered_json FieldCodec<RigidbodyConstraints>::Write(RigidbodyConstraints v, FieldWriteContext&) {
    // Only an exact match counts here, so a combined name is used just when it covers the whole
    // value.
    for (auto& n : kNames)
        if (n.value == v) return n.name;
    std::string out;
    for (auto& n : kNames) {
        uint32_t bits = static_cast<uint32_t>(n.value);
        // Subtracting 1 and masking clears the lowest set bit, so a remainder means several flags:
        // 6 & 5 leaves 4 and is skipped, 4 & 3 leaves 0 and is kept.
        if (bits == 0 || (bits & (bits - 1)) != 0) continue;  // single flags only
        if (HasFlag(v, n.value)) out += (out.empty() ? "" : " | ") + std::string(n.name);
    }
    return out;
}

}  // namespace engine
