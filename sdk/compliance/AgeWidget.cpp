#include "sdk/compliance/AgeWidget.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/graphics/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "framework/dialog/DialogManager.h"
#include "framework/language/LanguageManager.h"
#include "framework/utility/UtilityDebug.h"
#include "sdk/SDKEvent.h"
#include "sdk/VK.h"
#include "sdk/VKSDKBase.h"
#include "sdk/compliance/AgePanel.h"

namespace VeskoSDK {

VESKO_REGISTER(AgeWidget);

void AgeWidget::Reflect(engine::TypeBuilder<AgeWidget>& t) {
    t.Field("_ageImage", &AgeWidget::_ageImage)
        .Field("_ageBtn", &AgeWidget::_ageBtn)
        .Method("OnAgeBtnClick", &AgeWidget::OnAgeBtnClick)
        .Method("SetData", &AgeWidget::SetData);
}

void AgeWidget::Awake() {
    engine::Ref<AgeWidget> self(this);
    if (engine::Button* b = _ageBtn.get())
        click_ = b->onClick.AddListener([self] {
            if (auto* w = self.get()) w->OnAgeBtnClick();
        });
    onlineData_ = SDKEvent::GetOnlineDataSuc().Add([self](const DataStruct::LoginData& data) {
        if (auto* w = self.get()) w->OnlineDataSuc(data);
    });
}

void AgeWidget::Start() {
    SetData();
}

void AgeWidget::OnDestroy() {
    SDKEvent::GetOnlineDataSuc().Remove(onlineData_);
    if (engine::Button* b = _ageBtn.get()) b->onClick.RemoveListener(click_);
}

void AgeWidget::SetData() {
    VKSDKBase* sdk = VK::SDK();
    const int age = sdk ? sdk->GetAge() : 0;
    if (age == 0) {
        gameObject()->SetActive(false);
        return;
    }
    // A later configuration may give an age again.
    if (!gameObject()->activeSelf()) gameObject()->SetActive(true);
    auto sprite = VeskoFramework::LanguageManager::Instance().GetSprite("age" + std::to_string(age), true);
    if (!sprite) {
        VeskoFramework::Utility::Debug::LogSDK("AgeWidget.SetData.fail: sp == null age = " +
                                               std::to_string(age));
        return;
    }
    if (engine::Image* image = _ageImage.get()) image->sprite = sprite;
}

void AgeWidget::OnlineDataSuc(const DataStruct::LoginData&) {
    SetData();
}

void AgeWidget::OnAgeBtnClick() {
    VeskoFramework::DialogManager::Instance().Create(AgePanel::Path(), nullptr);
}

}  // namespace VeskoSDK
