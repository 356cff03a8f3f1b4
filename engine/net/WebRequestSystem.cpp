#include "engine/net/WebRequestSystem.h"

#include <curl/curl.h>

#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/net/WebRequest.h"

namespace engine {

namespace {
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw std::runtime_error("libcurl failed to initialise");
    });
}
}  // namespace

WebRequestSystem::WebRequestSystem() : runtime_(Runtime::Current()) {
    InitCurlOnce();
    multi_ = curl_multi_init();
    if (!multi_) throw std::runtime_error("libcurl: cannot create a multi handle");
    curl_multi_setopt(multi_, CURLMOPT_MAX_TOTAL_CONNECTIONS, kMaxConnections);
    hook_ = runtime_.AddPhaseHook(FramePhase::FrameBegin, [this] { Pump(); });
}

WebRequestSystem::~WebRequestSystem() {
    runtime_.RemovePhaseHook(hook_);
    // The process is ending: transfers in flight stop here, and their callbacks, which
    // would reach into a world that is already gone, do not run.
    auto active = std::move(active_);
    active_.clear();
    for (auto& [easy, request] : active) {
        curl_multi_remove_handle(multi_, easy);
        request->Detach();
    }
    curl_multi_cleanup(multi_);
}

void WebRequestSystem::Start(std::shared_ptr<WebRequest> request) {
    CURL* easy = request->Prepare();
    CURLMcode mc = curl_multi_add_handle(multi_, easy);
    if (mc != CURLM_OK) {
        request->ReleaseHandle();
        throw std::runtime_error(std::string("libcurl: cannot start the transfer: ") + curl_multi_strerror(mc));
    }
    request->system_ = this;
    active_.emplace(easy, std::move(request));
}

void WebRequestSystem::Cancel(WebRequest& request) {
    auto it = active_.find(request.easy_);
    if (it == active_.end()) return;
    auto keep = std::move(it->second);  // the request may be owned only by this table
    active_.erase(it);
    curl_multi_remove_handle(multi_, request.easy_);
    request.system_ = nullptr;
}

void WebRequestSystem::Pump() {
    if (active_.empty()) return;
    int running = 0;
    CURLMcode mc = curl_multi_perform(multi_, &running);
    if (mc != CURLM_OK) runtime_.log().Error(std::string("WebRequestSystem: ") + curl_multi_strerror(mc));

    // Collected first: completion callbacks may start or abort other requests.
    std::vector<std::pair<CURL*, CURLcode>> finished;
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi_, &left))
        if (msg->msg == CURLMSG_DONE) finished.emplace_back(msg->easy_handle, msg->data.result);

    for (auto [easy, code] : finished) {
        auto it = active_.find(easy);
        if (it == active_.end()) continue;  // aborted by an earlier callback
        auto request = std::move(it->second);
        active_.erase(it);
        curl_multi_remove_handle(multi_, easy);
        request->system_ = nullptr;
        request->Finish(code);
    }
}

}  // namespace engine
