#pragma once
// The SDK layer's process-wide events, through which it tells the game and the other
// services what happened. Each is null (IsNull) while nobody listens; raisers invoke an
// event only when it is not null.

#include <string>

#include "framework/bootstrap/MulticastDelegate.h"
#include "sdk/DataStruct.h"

namespace VeskoSDK {

class SDKEvent {
public:
    SDKEvent() = delete;

    template <class... Args>
    using Event = VeskoFramework::MulticastDelegate<Args...>;

    // The start-up chain has reached its end.
    static Event<>& InitComplete();
    // An interstitial has closed.
    static Event<>& IntersClose();
    // Declared for hosts that report it; nothing here raises it.
    static Event<>& SpotVideoFinishCall();
    // A rewarded video has closed; true when the reward is earned.
    static Event<bool>& RewardClose();
    // The online configuration has arrived.
    static Event<const DataStruct::LoginData&>& GetOnlineDataSuc();
    // The online configuration was not obtained and the platform does not allow
    // entering the game without it.
    static Event<const std::string&>& GetOnlineDataFail();
    // Lifecycle of the WeChat mini-game host; declared for mini-game hosts.
    static Event<>& WeChatHide();
    static Event<>& WeChatShow();
    static Event<>& WeChatOnMemoryWarning();
    static Event<>& WeChatShareCallBack();
    // Side-bar entry state on the TouTiao host; declared for mini-game hosts.
    static Event<bool>& TTBackSideBorder();
};

}  // namespace VeskoSDK
