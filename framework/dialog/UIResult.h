#pragma once
// The conventional results a dialog hands to its close callback, boxed in a std::any
// (Dialog::Result), and the reading back of such a box.

#include <any>
#include <cstdint>

#include "engine/core/EnumNames.h"

namespace VeskoFramework {

enum class UIResult : int32_t { None = 0, OK = 1, Cancel = 2, Yes = 3, No = 4, Replay = 5, Next = 6 };
VESKO_ENUM(UIResult, None, OK, Cancel, Yes, No, Replay, Next)

// The UIResult in a dialog's result; None for an empty box or one holding anything else.
inline UIResult ToUIResult(const std::any& result) {
    if (const auto* r = std::any_cast<UIResult>(&result)) return *r;
    return UIResult::None;
}

}  // namespace VeskoFramework
