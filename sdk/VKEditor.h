#pragma once
// The desktop development platform implementation of the SDK. For now it behaves as
// the platform base does; its simulated host operations join with their services.

#include "sdk/VKSDKBase.h"

namespace VeskoSDK {

class VKEditor : public VKSDKBase {
    VESKO_TYPE(VKEditor, VKSDKBase)
public:
};

}  // namespace VeskoSDK
