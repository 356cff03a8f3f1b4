/*
 * Fills the engine's type registry with the SDK's components, then connects the SDK to the
 * framework's iOS receiver. The framework's own registration runs first, on every call; the SDK's
 * part sits in the initialiser of a function-local static, which the language runs once even if
 * threads call together. A new component that scenes or templates name needs its line in that
 * block.
 */
#include "sdk/RegisterTypes.h"

#include "engine/core/TypeInfo.h"
#include "framework/RegisterTypes.h"
#include "sdk/Splash.h"
#include "sdk/VKAndroid.h"
#include "sdk/VKEditor.h"
#include "sdk/VKSDKBase.h"
#include "sdk/VKiOS.h"
#include "sdk/android/AndroidReceiver.h"
#include "sdk/compliance/AgePanel.h"
#include "sdk/compliance/AgeWidget.h"
#include "sdk/compliance/PrivacyConfirmPPanel.h"
#include "sdk/compliance/PrivacyDetailPPanel.h"
#include "sdk/compliance/PrivacyPanel.h"
#include "sdk/compliance/RealNamePanel.h"
#include "sdk/compliance/TermsDetailPanel.h"
#include "sdk/ios/iOSSdkLink.h"
#include "sdk/minigame/WeChatInput.h"
#include "sdk/minigame/WeChatTouch.h"

namespace VeskoSDK {

void RegisterTypes() {
    // Stays outside the guard below, so repeated calls reach it too.
    VeskoFramework::RegisterTypes();
    // Once per process: the registry keeps them for its life.
    static const bool registered = [] {
        engine::TypeRegistry::Register(Splash::StaticType());
        engine::TypeRegistry::Register(VKAndroid::StaticType());
        engine::TypeRegistry::Register(VKEditor::StaticType());
        engine::TypeRegistry::Register(VKiOS::StaticType());
        engine::TypeRegistry::Register(VKSDKBase::StaticType());
        // The compliance dialogs and the age badge.
        engine::TypeRegistry::Register(PrivacyPanel::StaticType());
        engine::TypeRegistry::Register(PrivacyConfirmPPanel::StaticType());
        engine::TypeRegistry::Register(PrivacyDetailPPanel::StaticType());
        engine::TypeRegistry::Register(TermsDetailPanel::StaticType());
        engine::TypeRegistry::Register(AgePanel::StaticType());
        engine::TypeRegistry::Register(AgeWidget::StaticType());
        engine::TypeRegistry::Register(RealNamePanel::StaticType());
        engine::TypeRegistry::Register(AndroidReceiver::StaticType());
        engine::TypeRegistry::Register(WeChatTouch::StaticType());
        engine::TypeRegistry::Register(WeChatInput::StaticType());
        // Not a type registration: it hands the framework's receiver a link made by the SDK. Being
        // inside the guard, it is set once per process.
        VeskoFramework::iOSReceiver::SetSdkLink(MakeiOSSdkLink());
        // The value just gives the static something to hold. If a step above throws, the static
        // stays uninitialised and the next call runs the whole block again.
        return true;
    }();
    (void)registered;
}

}  // namespace VeskoSDK
