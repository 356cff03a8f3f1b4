#pragma once
// The real-name form: the player's name and identity-card number, checked for their form
// here and then by the SDK server's anti-addiction check. A pass is stored (vk_isVerified)
// and closes the dialog; anything else shows a hint and leaves the fields as typed. The
// number is sent once per confirmation and is never logged or stored.

#include <string>

#include "engine/core/Ref.h"
#include "framework/dialog/Dialog.h"

namespace engine {
class Button;
class InputField;
}  // namespace engine

namespace VeskoSDK {

class RealNamePanel : public VeskoFramework::Dialog {
    VESKO_TYPE(RealNamePanel, VeskoFramework::Dialog)
public:
    static void Reflect(engine::TypeBuilder<RealNamePanel>& t);

    static constexpr float kToastSeconds = 1.6f;
    static constexpr float kLoadingSeconds = 5.f;
    static constexpr const char* kCheckPath = "app/antiAddiction/authenticationCheck";

    // Landscape or portrait by the reference resolution, unless SDKConfig::RealNamePanel names one.
    static std::string Path();

    void Awake() override;

    void OnConfirmBtnClick();
    void AuthenticationRequest(const std::string& name, const std::string& id);
    void AuthenticationSuc();

    engine::Ref<engine::InputField> _nameInput;
    engine::Ref<engine::InputField> _idCardInput;
    engine::Ref<engine::Button> _cofirmBtn;
};

}  // namespace VeskoSDK
