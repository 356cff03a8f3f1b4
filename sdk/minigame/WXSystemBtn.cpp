/*
 * Accepts button requests without acting on them and keeps no state, so they may come in any
 * order.
 */
#include "sdk/minigame/WXSystemBtn.h"

namespace VeskoSDK {

void WXSystemBtn::CreateClubBtn(engine::Transform*, engine::Camera*) {}
void WXSystemBtn::CreateClubBtn(const engine::Rect&) {}
void WXSystemBtn::ShowClubkBtn() {}
void WXSystemBtn::HideClubkBtn() {}
void WXSystemBtn::DestroyClubkBtn() {}
void WXSystemBtn::CreateUserinfoBtn(const engine::Rect&, std::function<void()>) {}

void WXSystemBtn::HasUserInfoAuth(std::function<void(bool)> cb) {
    // Answers before returning.
    if (cb) cb(false);
}

}  // namespace VeskoSDK
