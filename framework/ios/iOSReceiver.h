#pragma once
// Receives an iOS host's named messages, each with one text in which "1" means success.
// Its object ("iOSReceiverObj") survives scene loads. What the messages change belongs to
// the SDK layer above the framework, which links itself in once (SetSdkLink) as it
// registers its types.

#include <functional>
#include <string>

#include "engine/core/Behaviour.h"

namespace VeskoFramework {

class iOSReceiver : public engine::Behaviour {
    VESKO_TYPE(iOSReceiver, engine::Behaviour)
public:
    // The SDK's side of the messages, on the current platform (VK.SDK).
    struct SdkLink {
        // Sets IsRewardSuc, runs RewardAdSuc or RewardAdFail, raises RewardClose.
        std::function<void(bool success)> rewardComplete;
        // LoginFail(message), when set.
        std::function<void(const std::string& message)> loginFail;
        // Parses the login text as the login data, stores it, runs LoginSuc and raises
        // GetOnlineDataSuc; what the JSON reader throws reaches the caller.
        std::function<void(const std::string& text)> loginData;
    };
    static void SetSdkLink(SdkLink link);

    static void Reflect(engine::TypeBuilder<iOSReceiver>& t);
    void Awake() override;

    void CallRewardComplete(const std::string& message);
    void SaveImageToAlbumResult(const std::string& message);
    void SDKInitComplete(const std::string& message);
};

}  // namespace VeskoFramework
