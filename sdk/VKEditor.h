#pragma once
// The desktop development platform implementation of the SDK. Cloud archives follow
// VKEditorConfig::IsArchive; otherwise it behaves as the platform base does for now, its
// simulated host operations joining with their services.

#include "sdk/VKSDKBase.h"

namespace VeskoSDK {

class VKEditor : public VKSDKBase {
    VESKO_TYPE(VKEditor, VKSDKBase)
public:
    bool IsArchive() override;
};

}  // namespace VeskoSDK
