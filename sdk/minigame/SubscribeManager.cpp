/*
 * Posts push and cancel requests for message templates, and leaves the host's part empty. Push and
 * Cancel build a form and share PostLogged, which adds the SDK's headers and logs the answer. The
 * host requests drop their callbacks, so a caller must not wait for one.
 */
#include "sdk/minigame/SubscribeManager.h"

#include <nlohmann/json.hpp>

#include "engine/core/Runtime.h"
#include "framework/http/HttpManager.h"
#include "framework/utility/UtilityDebug.h"
#include "sdk/VK.h"
#include "sdk/VKSDKBase.h"

namespace VeskoSDK {

namespace {
using VeskoFramework::Utility::Debug::LogSDK;

VeskoFramework::HttpManager::Header SdkHeader() {
    // Without an SDK object the request still goes out, just with no identity headers.
    if (VKSDKBase* sdk = VK::SDK()) return sdk->GetHttpHeader();
    return VeskoFramework::HttpHeader{};
}

void PostLogged(const std::string& path, const VeskoFramework::HttpHeader& form, const std::string& origin) {
    // Both lambdas hold their own copy of origin, so the caller's string need not outlive the
    // request.
    VeskoFramework::HttpManager::Instance().Post1(
        path, form, [origin](const std::string& text) { LogSDK(origin + ".suc:" + text); },
        [origin](const std::string& error) { LogSDK(origin + ".error:" + error); }, SdkHeader(), 1, 0);
}
}  // namespace

SubscribeManager& SubscribeManager::Instance() {
    return engine::Runtime::Current().Singleton<SubscribeManager>();
}

void SubscribeManager::RequestSubscribeMessage(const std::vector<std::string>&, Action, Fail) {
    LogSDK("SubscribeManager.RequestSubscribeMessage");
}

void SubscribeManager::RequestVersionUpdate(Action, Fail) {}
void SubscribeManager::RequestAndHasVersionUpdate(Action, Fail) {}
void SubscribeManager::HasVersionUpdate(Action, Fail) {}
void SubscribeManager::HasPermission(const std::string&, Action, Fail) {}
void SubscribeManager::Send(const std::string&, const Data&, int) {}

void SubscribeManager::Send(const std::string& templateId, const std::map<std::string, std::string>& dict,
                            int expire) {
    Data wrapped;
    // {"thing": "Hi"} becomes {"thing": {"value": "Hi"}}. As wrapped is a Data, the call below
    // picks the other overload and does not recurse.
    for (const auto& [key, value] : dict) wrapped[key] = {{"value", value}};
    Send(templateId, wrapped, expire);
}

void SubscribeManager::Push(const std::string& templateId, const Data& data, int expire) {
    VeskoFramework::HttpHeader form;
    form["template_id"] = templateId;
    // The nested map travels as text inside one form field, since form values are plain strings.
    form["data"] = nlohmann::json(data).dump();
    form["expire"] = std::to_string(expire);
    form["messageType"] = "1";
    PostLogged("mini/subscribe/subscribeMessage", form, "SubscribeManager.Push");
}

void SubscribeManager::Cancel(const std::string& templateId) {
    VeskoFramework::HttpHeader form;
    form["template_id"] = templateId;
    form["messageType"] = "1";
    PostLogged("mini/subscribe/cancelSubscribe", form, "SubscribeManager.Cancel");
}

}  // namespace VeskoSDK
