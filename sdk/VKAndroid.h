#pragma once
// The Android platform implementation of the SDK, reaching the host application. For
// now it behaves as the platform base does; its host operations join with the bridge.

#include "sdk/VKSDKBase.h"

namespace VeskoSDK {

class VKAndroid : public VKSDKBase {
    VESKO_TYPE(VKAndroid, VKSDKBase)
public:
};

}  // namespace VeskoSDK
