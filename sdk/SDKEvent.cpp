/*
 * Holds the SDK's events in one record of the current runtime and returns them by reference, so
 * that listeners and raisers work on the same delegate. The accessors raise nothing themselves; a
 * raiser tests IsNull and then calls Invoke.
 */
#include "sdk/SDKEvent.h"

#include "engine/core/Runtime.h"

namespace VeskoSDK {
namespace {
struct Events {
    SDKEvent::Event<> initComplete, intersClose, spotVideoFinishCall;
    SDKEvent::Event<bool> rewardClose;
    // The login data is passed by reference: VKSDKBase::OnLoginAnswer hands over a local copy that
    // ends with the call, so a listener that needs it later must copy it.
    SDKEvent::Event<const DataStruct::LoginData&> getOnlineDataSuc;
    SDKEvent::Event<const std::string&> getOnlineDataFail;
    SDKEvent::Event<> weChatHide, weChatShow, weChatOnMemoryWarning, weChatShareCallBack;
    SDKEvent::Event<bool> ttBackSideBorder;
};
Events& E() {
    return engine::Runtime::Current().Singleton<Events>();
}
}  // namespace

SDKEvent::Event<>& SDKEvent::InitComplete() {
    return E().initComplete;
}
SDKEvent::Event<>& SDKEvent::IntersClose() {
    return E().intersClose;
}
SDKEvent::Event<>& SDKEvent::SpotVideoFinishCall() {
    return E().spotVideoFinishCall;
}
SDKEvent::Event<bool>& SDKEvent::RewardClose() {
    return E().rewardClose;
}
SDKEvent::Event<const DataStruct::LoginData&>& SDKEvent::GetOnlineDataSuc() {
    return E().getOnlineDataSuc;
}
SDKEvent::Event<const std::string&>& SDKEvent::GetOnlineDataFail() {
    return E().getOnlineDataFail;
}
SDKEvent::Event<>& SDKEvent::WeChatHide() {
    return E().weChatHide;
}
SDKEvent::Event<>& SDKEvent::WeChatShow() {
    return E().weChatShow;
}
SDKEvent::Event<>& SDKEvent::WeChatOnMemoryWarning() {
    return E().weChatOnMemoryWarning;
}
SDKEvent::Event<>& SDKEvent::WeChatShareCallBack() {
    return E().weChatShareCallBack;
}
SDKEvent::Event<bool>& SDKEvent::TTBackSideBorder() {
    return E().ttBackSideBorder;
}

}  // namespace VeskoSDK
