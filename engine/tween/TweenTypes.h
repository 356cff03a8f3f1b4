#pragma once
// Small enums of the tween API: how loops repeat and how rotation tweens turn.

#include "engine/core/EnumNames.h"

namespace engine {

enum class LoopType {
    Restart,      // every loop starts again from the start value
    Yoyo,         // every other loop plays backwards
    Incremental,  // every loop starts where the last one ended
};
VESKO_ENUM(LoopType, Restart, Yoyo, Incremental)

enum class RotateMode {
    Fast,           // the short way round on each axis
    FastBeyond360,  // the angles as given, so 0 → 720 turns twice
};
VESKO_ENUM(RotateMode, Fast, FastBeyond360)

}  // namespace engine
