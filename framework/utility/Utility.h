#pragma once
// The framework's utilities in one include: log channels, time stamps, random helpers,
// digests and encodings, UI size helpers.

#include "framework/utility/UtilityDateTime.h"
#include "framework/utility/UtilityDebug.h"
#include "framework/utility/UtilityEcryption.h"
#include "framework/utility/UtilityRandom.h"
#include "framework/utility/UtilityUGUI.h"
