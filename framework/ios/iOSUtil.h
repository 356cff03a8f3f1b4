#pragma once
// The game's calls to an iOS host application. This build has no iOS host: every call
// logs its name on the framework channel and answers with an empty or negative value.

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace engine {
class Texture2D;
}

namespace VeskoFramework {

class iOSUtil {
public:
    using Action = std::function<void()>;
    using Fail = std::function<void(const std::string&)>;

    static iOSUtil& Instance();

    // Callbacks of the pending album save, kept until the next save replaces them.
    Action SaveImageToAlbumSuc;
    Fail SaveImageToAlbumFail;

    void ShowBanner();
    void HideBanner();
    // `complate` is not called.
    void ShowInters(std::function<void(bool)> complate, const std::string& scene);
    // `complate(false)` when set.
    void ShowIntersByPause(int level, std::function<void(bool)> complate, const std::string& scene);
    void ShowIntersByFinish(int level, std::function<void(bool)> complate, const std::string& scene);
    // `rewardAdFail` is the SDK's RewardAdFail, called when set.
    void ShowReward(const std::string& scene, Action rewardAdFail);
    bool IsLoadReward();
    std::string GetOnLineData();
    std::string GetUUID();
    std::string GetHeader();
    void ShowRate();
    void VibrateShort();
    void VibrateLong();
    // Stores the callbacks, then fail("iOSUtil.SaveImageToAlbum.fail") when set.
    void SaveImageToAlbum(std::shared_ptr<engine::Texture2D> texture, Action suc, Fail fail);
    void JniLevel(const std::map<std::string, std::string>& param);
};

}  // namespace VeskoFramework
