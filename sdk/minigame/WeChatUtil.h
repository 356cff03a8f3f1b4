/*
 * Declares a class without data members, whose reports take plain values and return nothing, so a
 * caller cannot learn what became of one.
 */
#pragma once
// The WeChat host's DN attribution reports. Outside a WeChat build none is sent.

#include <string>

namespace VeskoSDK {

class WeChatUtil {
public:
    static WeChatUtil& Instance();

    void DnSetOpenId(const std::string& openId);
    // Five of the eight parameters are strings, and bool and int convert silently, so arguments in
    // the wrong order still compile.
    void DnOnPurchase(const std::string& type, const std::string& name, const std::string& id, int count,
                      const std::string& channel, const std::string& currency, bool success, int amount);
    void DnOnRegister(const std::string& method);
    void DnOnReActive(int days);
    void DnOnAddToWishlist(const std::string& type, const std::string& name, const std::string& id,
                           int count);
    void DnOnShare(const std::string& channel, bool success);
    void DnOnCreateRole(const std::string& name);
    void DnOnTutorialFinish();
    // Two ints: swapping them compiles too.
    void DnOnUpdateLevel(int level, int power);
    void DnOnViewContent(const std::string& type, const std::string& name, const std::string& id);
    void DnOnViewMall();
    void DnOnViewActivity();
};

}  // namespace VeskoSDK
