/*
 * Passes messages from an iOS host on to whoever waits for them. The methods are registered by
 * name and take one text each: the reward and login messages go to the functions of a process-wide
 * link, the album message to the callbacks stored in iOSUtil. A target that is not set is skipped.
 */
#include "framework/ios/iOSReceiver.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "framework/ios/iOSUtil.h"
#include "framework/utility/UtilityDebug.h"

namespace VeskoFramework {

using Utility::Debug::LogFM;

VESKO_REGISTER(iOSReceiver);

namespace {
// Code, not state: set once per process by the SDK layer, as its types are registered.
iOSReceiver::SdkLink& Link() {
    // A function-local static is constructed on first use, so the link can be set during static
    // initialisation, whatever the order of the source files.
    static iOSReceiver::SdkLink link;
    return link;
}
}  // namespace

void iOSReceiver::SetSdkLink(SdkLink link) {
    // Replaces the whole link: a function left empty in the new one is unset, not kept from
    // before.
    Link() = std::move(link);
}

void iOSReceiver::Reflect(engine::TypeBuilder<iOSReceiver>& t) {
    t.Method("CallRewardComplete", &iOSReceiver::CallRewardComplete)
        .Method("SaveImageToAlbumResult", &iOSReceiver::SaveImageToAlbumResult)
        .Method("SDKInitComplete", &iOSReceiver::SDKInitComplete);
}

void iOSReceiver::Awake() {
    engine::DontDestroyOnLoad(gameObject());
}

void iOSReceiver::CallRewardComplete(const std::string& message) {
    LogFM("iOSReceiver.CallRewardComplete.message = " + message);
    // Only the exact text "1" is success; "true" or an empty text reports false.
    if (Link().rewardComplete) Link().rewardComplete(message == "1");
}

void iOSReceiver::SaveImageToAlbumResult(const std::string& message) {
    iOSUtil& util = iOSUtil::Instance();
    if (message == "1") {
        if (util.SaveImageToAlbumSuc) util.SaveImageToAlbumSuc();
    } else if (util.SaveImageToAlbumFail) {
        // Any text other than "1" is itself the reason given to the fail callback.
        util.SaveImageToAlbumFail(message);
    }
}

void iOSReceiver::SDKInitComplete(const std::string& message) {
    LogFM("iOSReceiver.SDKInitComplete.message = " + message);
    // The message is only logged; the login data is fetched from iOSUtil. Its GetOnLineData
    // returns an empty text, which leads to loginFail.
    const std::string text = iOSUtil::Instance().GetOnLineData();
    if (text.empty()) {
        if (Link().loginFail) Link().loginFail(" iOSUtil.Instance.GetOnLineData fail");
        return;
    }
    LogFM("VKiOS.GetOnLineData.str = " + text);
    if (Link().loginData) Link().loginData(text);
}

}  // namespace VeskoFramework
