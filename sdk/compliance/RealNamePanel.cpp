#include "sdk/compliance/RealNamePanel.h"

#include <exception>

#include "engine/core/JsonUtility.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "framework/alert/AlertManager.h"
#include "framework/bootstrap/FrameworkConfig.h"
#include "framework/http/HttpManager.h"
#include "framework/utility/UtilityDebug.h"
#include "sdk/DataStruct.h"
#include "sdk/SDKConfig.h"
#include "sdk/VK.h"
#include "sdk/VKSDKBase.h"
#include "sdk/compliance/IdentityCardNumber.h"
#include "sdk/services/storage/StoragerManager.h"

namespace VeskoSDK {

VESKO_REGISTER(RealNamePanel);

namespace {
using VeskoFramework::Utility::Debug::LogSDK;

void Hint(const std::string& key) {
    VeskoFramework::AlertManager::Instance().ShowLan(key, RealNamePanel::kToastSeconds);
}
}  // namespace

void RealNamePanel::Reflect(engine::TypeBuilder<RealNamePanel>& t) {
    t.Method("OnConfirmBtnClick", &RealNamePanel::OnConfirmBtnClick);
}

std::string RealNamePanel::Path() {
    if (!SDKConfig::RealNamePanel().empty()) return SDKConfig::RealNamePanel();
    return VeskoFramework::FrameworkConfig::IsLandscape() ? "SDKPrefabs/RealName/RealNameLSPanel"
                                                          : "SDKPrefabs/RealName/RealNamePPanel";
}

void RealNamePanel::Awake() {
    _nameInput = GetCompoentWithPath<engine::InputField>("NameInput");
    _idCardInput = GetCompoentWithPath<engine::InputField>("IDCardInput");
    _cofirmBtn = GetCompoentWithPath<engine::Button>("ConfirmBtn");
    engine::Ref<RealNamePanel> self(this);
    if (engine::Button* b = _cofirmBtn.get())
        b->onClick.AddListener([self] {
            if (auto* p = self.get()) p->OnConfirmBtnClick();
        });
}

void RealNamePanel::OnConfirmBtnClick() {
    const std::string name = _nameInput ? _nameInput->text() : std::string();
    const std::string id = _idCardInput ? _idCardInput->text() : std::string();
    if (name.empty()) {
        LogSDK("RealNamePanel.OnConfirmBtnClick.name is null");
        Hint("sdk_name_cant_null");
        return;
    }
    // Beyond the length, an 18-character number's check character is tested here: a
    // mistyped number would only come back refused, and should not leave the device.
    if (!IdentityCardNumber::IsWellFormed(id)) {
        LogSDK("RealNamePanel.OnConfirmBtnClick.id is invalid");
        Hint("sdk_idcard_cant_null");
        return;
    }
    AuthenticationRequest(name, id);
}

void RealNamePanel::AuthenticationRequest(const std::string& name, const std::string& id) {
    VeskoFramework::AlertManager::Instance().ShowLoading(kLoadingSeconds, "");
    VeskoFramework::HttpHeader body;
    body["idNum"] = id;
    body["realName"] = name;
    VKSDKBase* sdk = VK::SDK();
    body["uuid"] = sdk ? sdk->GetUUID() : std::string();
    VeskoFramework::HttpManager::Header headers;
    if (sdk) headers = sdk->GetHttpHeader();
    engine::Ref<RealNamePanel> self(this);
    VeskoFramework::HttpManager::Instance().Post1(
        kCheckPath, body,
        [self](const std::string& answer) {
            VeskoFramework::AlertManager::Instance().HideLoading();
            DataStruct::AuthenticationCheckRespon respon;
            try {
                respon = engine::JsonUtility::FromJson<DataStruct::AuthenticationCheckRespon>(answer);
            } catch (const std::exception& e) {
                LogSDK(std::string("RealNamePanel.AuthenticationRequest.error ") + e.what());
                Hint("sdk_unknown_error");
                return;
            }
            if (respon.code == 200 && respon.data) {
                if (RealNamePanel* panel = self.get()) panel->AuthenticationSuc();
                return;
            }
            LogSDK("RealNamePanel.AuthenticationRequest.error " + answer);
            VeskoFramework::AlertManager::Instance().Show(respon.msg, kToastSeconds);
        },
        [](const std::string& error) {
            LogSDK("RealNamePanel.AuthenticationRequest.error " + error);
            Hint("sdk_unknown_error");
        },
        headers, 1, 0);
}

void RealNamePanel::AuthenticationSuc() {
    StoragerManager& store = StoragerManager::Instance();
    store.SetInt(store.vk_isVerified, 1);
    Hint("sdk_auth_suc");
    Close(true);
}

}  // namespace VeskoSDK
