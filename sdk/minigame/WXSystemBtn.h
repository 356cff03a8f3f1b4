#pragma once
// The WeChat host's system buttons (the game club, the user-info button). Outside a WeChat
// build there are none: creating, showing and hiding do nothing, and no user info is granted.

#include <functional>

#include "engine/core/MathTypes.h"

namespace engine {
class Camera;
class Transform;
}  // namespace engine

namespace VeskoSDK {

class WXSystemBtn {
public:
    WXSystemBtn() = delete;

    static void CreateClubBtn(engine::Transform* transform, engine::Camera* camera);
    static void CreateClubBtn(const engine::Rect& rect);
    static void ShowClubkBtn();
    static void HideClubkBtn();
    static void DestroyClubkBtn();
    static void CreateUserinfoBtn(const engine::Rect& rect, std::function<void()> action);
    // `cb(false)` when set.
    static void HasUserInfoAuth(std::function<void(bool)> cb);
};

}  // namespace VeskoSDK
