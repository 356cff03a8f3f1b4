/*
 * Registers VKAndroid by name, leaving its behaviour to VKSDKBase.
 */
#include "sdk/VKAndroid.h"
#include "engine/core/Reflect.h"

namespace VeskoSDK {

VESKO_REGISTER(VKAndroid);

}  // namespace VeskoSDK
