/*
 * Shows the age notice in the player's language. Awake finds the child widgets and connects the
 * close button; Start then has SetData fill in the text and, a moment later, fit the scroll
 * content to it. Awake must run first, since SetData works on the references it stores. Widgets
 * that are not found are skipped.
 */
#include "sdk/compliance/AgePanel.h"

#include "engine/core/Reflect.h"
#include "engine/core/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "framework/bootstrap/FrameworkConfig.h"
#include "framework/language/LanguageManager.h"
#include "framework/routines/CoroutineManager.h"
#include "framework/utility/UtilityDebug.h"
#include "framework/utility/UtilityUGUI.h"
#include "sdk/SDKConfig.h"
#include "sdk/VK.h"
#include "sdk/VKSDKBase.h"

namespace VeskoSDK {

VESKO_REGISTER(AgePanel);

namespace {
std::shared_ptr<engine::TextAsset> Notice(const std::string& language) {
    return engine::Resources::Load<engine::TextAsset>("SDKLanguage/Age_" + language);
}

// The search goes on behind the inserted text, so a replacement containing the pattern is not
// replaced again. With ##AGE## and 12, it resumes two characters after the match.
void ReplaceAll(std::string& text, const std::string& what, const std::string& with) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}
}  // namespace

void AgePanel::Reflect(engine::TypeBuilder<AgePanel>& t) {
    t.Method("OnCloseBtnClick", &AgePanel::OnCloseBtnClick);
}

// A configured path wins; otherwise the screen orientation picks one of the two built-in prefabs.
std::string AgePanel::Path() {
    if (!SDKConfig::AgePanel().empty()) return SDKConfig::AgePanel();
    return VeskoFramework::FrameworkConfig::IsLandscape() ? "SDKPrefabs/Age/AgeLSPanel"
                                                          : "SDKPrefabs/Age/AgePPanel";
}

std::string AgePanel::NoticeText(int age) {
    const std::string language = VeskoFramework::LanguageManager::LanguageName(
        VeskoFramework::LanguageManager::Instance().CurLanguage());
    auto notice = Notice(language);
    // English is tried once as the fallback, and not again if it was the language that failed. If
    // that fails too, the text is empty.
    if (!notice && language != "English") {
        VeskoFramework::Utility::Debug::LogSDK("AgePanel.SetData no notice for " + language +
                                               ", showing English");
        notice = Notice("English");
    }
    if (!notice) {
        VeskoFramework::Utility::Debug::LogErrorSDK("AgePanel.SetData.fail no notice text SDKLanguage/Age_" +
                                                    language);
        return {};
    }
    std::string text = notice->text();
    ReplaceAll(text, "##AGE##", std::to_string(age));
    return text;
}

void AgePanel::Awake() {
    _closeBtn = GetCompoentWithPath<engine::Button>("CloseBtn");
    _scrollRect = GetCompoentWithPath<engine::ScrollRect>("ScrollView");
    if (engine::ScrollRect* view = _scrollRect.get())
        if (engine::RectTransform* content = view->content.get())
            _contentText = GetCompoentWithParent<engine::Text>(content, "ContentText");
    // The callback holds a Ref and checks it on each click, so it does nothing once the panel is
    // gone.
    engine::Ref<AgePanel> self(this);
    if (engine::Button* b = _closeBtn.get())
        b->onClick.AddListener([self] {
            if (auto* p = self.get()) p->OnCloseBtnClick();
        });
}

void AgePanel::Start() {
    SetData();
}

void AgePanel::SetData() {
    VKSDKBase* sdk = VK::SDK();
    // Without an SDK the notice is still shown, with age 0.
    const int age = sdk ? sdk->GetAge() : 0;
    if (engine::Text* label = _contentText.get()) label->SetText(NoticeText(age));
    engine::Ref<AgePanel> self(this);
    // The height is read after a delay, not right after SetText. By then the panel or its widgets
    // may be gone, hence the new checks inside.
    VeskoFramework::CoroutineManager::Instance().Delay(0.1f, [self] {
        AgePanel* panel = self.get();
        if (!panel) return;
        engine::Text* text = panel->_contentText.get();
        engine::ScrollRect* view = panel->_scrollRect.get();
        if (!text || !view || !view->content) return;
        // Leaves 20 units beyond the text: a preferred height of 480 gives a content height of
        // 500.
        VeskoFramework::Utility::UGUI::SetHeight(view->content->gameObject(), text->preferredHeight() + 20);
    });
}

void AgePanel::OnCloseBtnClick() {
    Close(true);
}

}  // namespace VeskoSDK
