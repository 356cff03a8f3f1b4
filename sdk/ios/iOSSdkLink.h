#pragma once
// What the framework's iOS receiver changes in the SDK: the current platform's reward and
// login callbacks, its login data and the SDK's events.

#include "framework/ios/iOSReceiver.h"

namespace VeskoSDK {

VeskoFramework::iOSReceiver::SdkLink MakeiOSSdkLink();

}  // namespace VeskoSDK
