#pragma once
// The Kuaishou host's "common use" and desktop-shortcut entries. Outside a Kuaishou build
// each asks fails at once, saying so.

#include <functional>
#include <string>

namespace VeskoSDK {

class KSUtil {
public:
    using Fail = std::function<void(int, const std::string&)>;

    static KSUtil& Instance();

    void CheckCommonUse(std::function<void(bool)> suc, Fail fail);
    void AddCommonUse(std::function<void()> suc, Fail fail);
    void AddShortcut(std::function<void()> suc, Fail fail);
    void CheckShortcut(std::function<void(bool)> suc, Fail fail);

    static constexpr const char* kNotKuaishou = "not a Kuaishou build: the host's feature is not available";
};

}  // namespace VeskoSDK
