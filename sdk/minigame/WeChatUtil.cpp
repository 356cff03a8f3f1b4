/*
 * Takes reports of player actions and discards them: each method but Instance has an empty body,
 * so callers need no platform check of their own.
 */
#include "sdk/minigame/WeChatUtil.h"

#include "engine/core/Runtime.h"

namespace VeskoSDK {

// The Runtime current at the time of the call supplies the object, so callers should ask again
// rather than keep the reference across a change of Runtime.
WeChatUtil& WeChatUtil::Instance() {
    return engine::Runtime::Current().Singleton<WeChatUtil>();
}

void WeChatUtil::DnSetOpenId(const std::string&) {}
void WeChatUtil::DnOnPurchase(const std::string&, const std::string&, const std::string&, int,
                              const std::string&, const std::string&, bool, int) {}
void WeChatUtil::DnOnRegister(const std::string&) {}
void WeChatUtil::DnOnReActive(int) {}
void WeChatUtil::DnOnAddToWishlist(const std::string&, const std::string&, const std::string&, int) {}
void WeChatUtil::DnOnShare(const std::string&, bool) {}
void WeChatUtil::DnOnCreateRole(const std::string&) {}
void WeChatUtil::DnOnTutorialFinish() {}
void WeChatUtil::DnOnUpdateLevel(int, int) {}
void WeChatUtil::DnOnViewContent(const std::string&, const std::string&, const std::string&) {}
void WeChatUtil::DnOnViewMall() {}
void WeChatUtil::DnOnViewActivity() {}

}  // namespace VeskoSDK
