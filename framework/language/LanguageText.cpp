/*
 * Keeps a label's text in step with the current language. Start finds the Text on the same object,
 * subscribes to ChangeLanguageAction and fills the label once. Each later notification runs
 * SetData again, which looks _key up anew.
 */
#include "framework/language/LanguageText.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Text.h"
#include "framework/language/LanguageManager.h"
#include "framework/utility/UtilityDebug.h"

namespace VeskoFramework {

VESKO_REGISTER(LanguageText);

void LanguageText::Reflect(engine::TypeBuilder<LanguageText>& t) {
    t.Field("_key", &LanguageText::_key);
}

void LanguageText::Start() {
    _text = gameObject()->GetComponent<engine::Text>();
    engine::Ref<LanguageText> self(this);
    // Captures a Ref instead of this, so a notification that outlives the label finds null and
    // does nothing.
    _subscription = LanguageManager::Instance().ChangeLanguageAction.Add([self] {
        if (LanguageText* t = self.get()) t->SetData();
    });
    SetData();
}

void LanguageText::OnDestroy() {
    if (!_subscription) return;
    // Without a manager there is no subscription list left to leave, so the removal is skipped.
    if (auto* manager = engine::Runtime::Current().FindSingleton<LanguageManager>())
        manager->ChangeLanguageAction.Remove(_subscription);
    _subscription = 0;
}

void LanguageText::SetData() {
    engine::Text* text = _text.get();
    if (!text) {
        Utility::Debug::LogSDK("LanguageText.SetData.error Text = null");
        return;
    }
    text->SetText(LanguageManager::Instance().GetText(_key));
}

}  // namespace VeskoFramework
