/*
 * Registers VKEditor by name, leaving its behaviour to VKSDKBase.
 */
#include "sdk/VKEditor.h"
#include "engine/core/Reflect.h"

namespace VeskoSDK {

VESKO_REGISTER(VKEditor);

}  // namespace VeskoSDK
