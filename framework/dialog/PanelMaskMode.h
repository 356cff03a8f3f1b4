#pragma once
// What stands behind a dialog: nothing, a mask that swallows touches, or a mask whose
// click closes the dialog.

#include <cstdint>

#include "engine/core/EnumNames.h"

namespace VeskoFramework {

enum class PanelMaskMode : int32_t { None = 0, Block = 1, ClickDisappear = 2 };
VESKO_ENUM(PanelMaskMode, None, Block, ClickDisappear)

}  // namespace VeskoFramework
