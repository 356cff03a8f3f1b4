/*
 * Puts the game's picture for a key on the Image of the same object, once at start and again after
 * each language change. The subscription made in Start is undone in OnDestroy.
 */
#include "framework/language/LanguageImage.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Runtime.h"
#include "engine/graphics/Sprite.h"
#include "engine/ui/Image.h"
#include "framework/language/LanguageManager.h"
#include "framework/utility/UtilityDebug.h"

namespace VeskoFramework {

VESKO_REGISTER(LanguageImage);

void LanguageImage::Reflect(engine::TypeBuilder<LanguageImage>& t) {
    t.Field("_key", &LanguageImage::_key).Field("_nativeSize", &LanguageImage::_nativeSize);
}

void LanguageImage::Start() {
    _image = gameObject()->GetComponent<engine::Image>();
    // The callback holds a Ref instead of `this`, so a call after the component is gone finds null
    // and does nothing.
    engine::Ref<LanguageImage> self(this);
    _subscription = LanguageManager::Instance().ChangeLanguageAction.Add([self] {
        if (LanguageImage* i = self.get()) i->SetData();
    });
    // The subscription only reports later changes, so the first picture is set here.
    SetData();
}

void LanguageImage::OnDestroy() {
    if (!_subscription) return;
    // Looks the manager up without creating it, so that teardown does not build a new one and load
    // its texts.
    if (auto* manager = engine::Runtime::Current().FindSingleton<LanguageManager>())
        manager->ChangeLanguageAction.Remove(_subscription);
    _subscription = 0;
}

void LanguageImage::SetData() {
    engine::Image* image = _image.get();
    if (!image) {
        Utility::Debug::LogSDK("LanguageImage.SetData.error Image = null");
        return;
    }
    std::shared_ptr<engine::Sprite> sprite = LanguageManager::Instance().GetSprite(_key, false);
    if (!sprite) {
        Utility::Debug::LogSDK("LanguageImage.SetData.error sp = null");
        // The picture shown before stays in place.
        return;
    }
    image->sprite = std::move(sprite);
    // Must follow the assignment, since the size is taken from the new sprite.
    if (_nativeSize) image->SetNativeSize();
}

}  // namespace VeskoFramework
