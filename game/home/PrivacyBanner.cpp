/*
 * Decides at start whether the consent dialog is needed, from one stored preference, and handles
 * its buttons. Agreeing is the only path here that writes that preference; closing alone leaves it
 * untouched, so the dialog returns on the next start.
 */
#include "game/home/PrivacyBanner.h"

#include "engine/core/Application.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Reflect.h"
#include "game/sound/SoundManager.h"
#include "sdk/compliance/PrivacyDetailPPanel.h"

VESKO_REGISTER(PrivacyBanner);

namespace {
Mardel::SoundManager* Sound() {
    return Mardel::SoundManager::Instance();
}
}  // namespace

void PrivacyBanner::Reflect(engine::TypeBuilder<PrivacyBanner>& t) {
    t.Field("PolicyDialog", &PrivacyBanner::PolicyDialog)
        .Method("ShowPrivacyPolicyDialog", &PrivacyBanner::ShowPrivacyPolicyDialog)
        .Method("ClosePrivacyPolicyDialog", &PrivacyBanner::ClosePrivacyPolicyDialog)
        .Method("OnAgreeButtonClicked", &PrivacyBanner::OnAgreeButtonClicked)
        .Method("openPrivacy", &PrivacyBanner::openPrivacy);
}

void PrivacyBanner::Start() {
    // A missing key reads as 0, so a first run shows the dialog, as does any stored value other
    // than 1.
    if (engine::PlayerPrefs::GetInt(kAgreedKey, 0) == 1)
        ClosePrivacyPolicyDialog();
    else
        ShowPrivacyPolicyDialog();
}

void PrivacyBanner::ShowPrivacyPolicyDialog() {
    if (engine::GameObject* dialog = PolicyDialog.get()) dialog->SetActive(true);
}

void PrivacyBanner::ClosePrivacyPolicyDialog() {
    // The sounds are optional: without a sound service the dialog still closes.
    if (auto* sound = Sound()) {
        sound->PlayButtonSound(sound->button);
        sound->PlaySound(sound->woosh);
    }
    if (engine::GameObject* dialog = PolicyDialog.get()) dialog->SetActive(false);
}

void PrivacyBanner::OnAgreeButtonClicked() {
    // Stored under the same key that Start reads, so the next start takes the closing branch.
    engine::PlayerPrefs::SetInt(kAgreedKey, 1);
    ClosePrivacyPolicyDialog();
}

void PrivacyBanner::openPrivacy() {
    if (auto* sound = Sound()) sound->PlayButtonSound(sound->button);
    // The policy the SDK's consent shows, rather than a link that leads nowhere.
    engine::Application::OpenURL(VeskoSDK::PrivacyDetailPPanel::PrivacyUrl());
}
