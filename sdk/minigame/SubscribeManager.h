#pragma once
// Subscription messages of the mini-game hosts. Asking the player to subscribe is the
// host's (not available outside one); pushing and cancelling a message are requests to
// the SDK's HTTP API, whose answers are only logged.

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace VeskoSDK {

class SubscribeManager {
public:
    using Action = std::function<void()>;
    using Fail = std::function<void(const std::string&)>;
    using Data = std::map<std::string, std::map<std::string, std::string>>;

    static SubscribeManager& Instance();

    void RequestSubscribeMessage(const std::vector<std::string>& tmplIds, Action suc, Fail fail);
    void RequestVersionUpdate(Action suc, Fail fail);
    void RequestAndHasVersionUpdate(Action suc, Fail fail);
    void HasVersionUpdate(Action suc, Fail fail);
    void HasPermission(const std::string& templateId, Action suc, Fail fail);
    // Sending goes through the host: nothing is sent outside one. The flat form wraps each
    // value as {"value": v} first.
    void Send(const std::string& templateId, const Data& dict, int expire);
    void Send(const std::string& templateId, const std::map<std::string, std::string>& dict, int expire);
    // POST "mini/subscribe/subscribeMessage": template_id, data (as JSON text), expire, messageType 1.
    void Push(const std::string& templateId, const Data& data, int expire);
    // POST "mini/subscribe/cancelSubscribe": template_id, messageType 1.
    void Cancel(const std::string& templateId);
};

}  // namespace VeskoSDK
