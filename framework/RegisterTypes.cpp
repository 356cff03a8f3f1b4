/*
 * Fills the engine's type registry with the framework's own component types, after the engine has
 * registered its own. A static initialiser guards the framework part, so calling RegisterTypes
 * again repeats only the engine's call. Types that go together, such as dialogs and alerts, are
 * registered from one list in a loop.
 */
#include "framework/RegisterTypes.h"

#include "engine/RegisterTypes.h"
#include "engine/core/TypeInfo.h"
#include "framework/audio/AudioManager.h"
#include "framework/bootstrap/GameLoader.h"
#include "framework/routines/GCoroutineMono.h"
#include "framework/routines/TimerObject.h"
#include "framework/ui/BaseComponent.h"
#include "framework/ui/CanvasFix.h"
#include "framework/ui/GantPool.h"
#include "framework/ui/GantPoolManager.h"
#include "framework/ui/RotationFloat.h"
#include "framework/ui/TableView.h"
#include "framework/ui/TableViewCell.h"
// Dialogs, alerts and localised labels.
#include "framework/alert/Alert.h"
#include "framework/alert/AlertLoading.h"
#include "framework/alert/AlertOK.h"
#include "framework/dialog/Dialog.h"
#include "framework/dialog/DialogFix.h"
#include "framework/dialog/DialogShowHideBaseAnim.h"
#include "framework/dialog/DialogShowHideScaleAnim.h"
#include "framework/dialog/UIMask.h"
#include "framework/language/LanguageImage.h"
#include "framework/language/LanguageRichText.h"
#include "framework/language/LanguageText.h"
// The iOS host's receiver.
#include "framework/ios/iOSReceiver.h"

namespace VeskoFramework {

void RegisterTypes() {
    // Stands outside the guard below, so it runs on each call, and on the first one before a
    // framework type is added.
    engine::RegisterTypes();
    // Once per process: the registry keeps them for its life.
    static const bool registered = [] {
        // The initialiser runs on the first pass through this function, and the language makes
        // concurrent first callers wait for it. If it throws, the static stays uninitialised and
        // the next call runs the whole list again from the top.
        engine::TypeRegistry::Register(GCoroutineMono::StaticType());
        engine::TypeRegistry::Register(GameLoader::StaticType());
        engine::TypeRegistry::Register(TimerObject::StaticType());
        engine::TypeRegistry::Register(AudioManager::StaticType());
        // UI helpers, for scene files and templates.
        engine::TypeRegistry::Register(BaseComponent::StaticType());
        engine::TypeRegistry::Register(CanvasFix::StaticType());
        engine::TypeRegistry::Register(TableViewCell::StaticType());
        engine::TypeRegistry::Register(TableView::StaticType());
        engine::TypeRegistry::Register(GantPoolManager::StaticType());
        engine::TypeRegistry::Register(GantPool::StaticType());
        engine::TypeRegistry::Register(RotationFloat::StaticType());
        // Dialogs, alerts and localised labels.
        for (const engine::TypeInfo* type :
             {&Dialog::StaticType(), &DialogShowHideBaseAnim::StaticType(),
              &DialogShowHideScaleAnim::StaticType(), &DialogFix::StaticType(), &UIMask::StaticType(),
              &Alert::StaticType(), &AlertLoading::StaticType(), &AlertOK::StaticType(),
              &LanguageText::StaticType(), &LanguageRichText::StaticType(), &LanguageImage::StaticType()})
            engine::TypeRegistry::Register(*type);
        engine::TypeRegistry::Register(iOSReceiver::StaticType());
        // The value carries no information; the lambda returns something only so that it can
        // initialise the static.
        return true;
    }();
    (void)registered;
}

}  // namespace VeskoFramework
