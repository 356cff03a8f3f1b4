#include "sdk/RegisterTypes.h"

#include "engine/core/TypeInfo.h"
#include "framework/RegisterTypes.h"
#include "sdk/Splash.h"
#include "sdk/VKAndroid.h"
#include "sdk/VKEditor.h"
#include "sdk/VKSDKBase.h"
#include "sdk/VKiOS.h"
#include "sdk/android/AndroidReceiver.h"
#include "sdk/ios/iOSSdkLink.h"
#include "sdk/minigame/WeChatInput.h"
#include "sdk/minigame/WeChatTouch.h"

namespace VeskoSDK {

void RegisterTypes() {
    VeskoFramework::RegisterTypes();
    // Once per process: the registry keeps them for its life.
    static const bool registered = [] {
        engine::TypeRegistry::Register(Splash::StaticType());
        engine::TypeRegistry::Register(VKAndroid::StaticType());
        engine::TypeRegistry::Register(VKEditor::StaticType());
        engine::TypeRegistry::Register(VKiOS::StaticType());
        engine::TypeRegistry::Register(VKSDKBase::StaticType());
        engine::TypeRegistry::Register(AndroidReceiver::StaticType());
        engine::TypeRegistry::Register(WeChatTouch::StaticType());
        engine::TypeRegistry::Register(WeChatInput::StaticType());
        VeskoFramework::iOSReceiver::SetSdkLink(MakeiOSSdkLink());
        return true;
    }();
    (void)registered;
}

}  // namespace VeskoSDK
