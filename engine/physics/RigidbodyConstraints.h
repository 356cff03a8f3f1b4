/*
 * Stores each axis lock in its own bit, so a whole set fits in one number. The operators combine
 * and narrow sets and HasFlag queries them. FieldCodec is the route by which such a field is read,
 * written and copied.
 */
#pragma once
// Axes along or about which a rigid body may not move: a set of flags. In data either
// a number or flag names joined by '|' ("FreezeRotationX | FreezeRotationZ").

#include <cstdint>
#include <nlohmann/json_fwd.hpp>

#include "engine/core/TypeInfo.h"

namespace engine {

enum class RigidbodyConstraints : uint32_t {
    None = 0,
    // Single flags take bits 1 to 6, values 2 to 64; bit 0 is unused. Numbers in data depend on
    // these positions.
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
    FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
    FreezeAll = FreezePosition | FreezeRotation,
};

constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
// Masked with FreezeAll (126) so a complement holds only defined bits: ~FreezePositionX is 124.
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
    return static_cast<RigidbodyConstraints>(~static_cast<uint32_t>(a) &
                                             static_cast<uint32_t>(RigidbodyConstraints::FreezeAll));
}
inline RigidbodyConstraints& operator|=(RigidbodyConstraints& a, RigidbodyConstraints b) {
    return a = a | b;
}
inline RigidbodyConstraints& operator&=(RigidbodyConstraints& a, RigidbodyConstraints b) {
    return a = a & b;
}
// Needs all bits of flag: with only FreezePositionX set, 2 & 14 gives 2, so FreezePosition is not
// reported. Asking for None gives true for any set.
constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (set & flag) == flag;
}

template <>
struct FieldCodec<RigidbodyConstraints> {
    static void Read(RigidbodyConstraints& v, const nlohmann::ordered_json& j, FieldReadContext& ctx);
    static nlohmann::ordered_json Write(RigidbodyConstraints v, FieldWriteContext& ctx);
    static void Copy(RigidbodyConstraints from, RigidbodyConstraints& to, const FieldCopyContext&) {
        to = from;
    }
};

}  // namespace engine
