#pragma once
// The look of a shop entry: owned but not worn, worn, or locked (for sale).

#include "engine/core/EnumNames.h"

enum class ButtonState { equipStateButton = 0, equippedStateButton = 1, purchaseStateButton = 2 };
VESKO_ENUM(ButtonState, equipStateButton, equippedStateButton, purchaseStateButton)
