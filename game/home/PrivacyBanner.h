#pragma once
// The title screen's own privacy banner: a small dialog asking the player to agree to
// the privacy policy, shown until they do ("privacyPolicyAgreed" 1 in the preferences),
// with a link to the policy itself.

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

class PrivacyBanner : public engine::Behaviour {
    VESKO_TYPE(PrivacyBanner, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<PrivacyBanner>& t);

    static constexpr const char* kAgreedKey = "privacyPolicyAgreed";

    // The banner's dialog object, shown or hidden.
    engine::Ref<engine::GameObject> PolicyDialog;

    void Start() override;

    void ShowPrivacyPolicyDialog();
    // With the button and "woosh" sounds, also when it closes on the first frame.
    void ClosePrivacyPolicyDialog();
    void OnAgreeButtonClicked();
    // Opens the privacy policy text of the SDK's data server.
    void openPrivacy();
};
