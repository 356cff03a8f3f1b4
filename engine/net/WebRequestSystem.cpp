/*
 * Runs HTTP and file requests on behalf of WebRequest objects and completes them from one hook at
 * the start of a frame. Start numbers a request and puts it in one of three tables: replayed
 * requests, file reads or the waiting queue, from which Promote feeds the libcurl multi handle.
 * Pump then either hands out recorded answers or steps the files and transfers. Each table shares
 * ownership of its requests, directly or through a FileTransfer. A request leaves its table before
 * its completion runs, except when a file read throws, because completions may call back into
 * Start or Cancel.
 */
#include "engine/net/WebRequestSystem.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/net/FileTransfer.h"
#include "engine/net/WebAnswerLog.h"
#include "engine/net/WebRequest.h"

namespace engine {

namespace {
// libcurl's global state belongs to the process, so it is set up once however many systems are
// made. If the lambda throws, call_once leaves the flag unset and the next call tries again.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw std::runtime_error("libcurl failed to initialise");
    });
}

// One per runtime. The pointer is borrowed: the slot does not delete the log.
struct AnswerLogSlot {
    WebAnswerLog* log = nullptr;
};
}  // namespace

void WebRequestSystem::SetAnswerLog(Runtime& runtime, WebAnswerLog* log) {
    runtime.Singleton<AnswerLogSlot>().log = log;
}

WebAnswerLog* WebRequestSystem::AnswerLog(Runtime& runtime) {
    auto* slot = runtime.FindSingleton<AnswerLogSlot>();
    return slot ? slot->log : nullptr;
}

// The hook is added last: a constructor that throws runs no destructor, so an earlier hook would
// stay behind with a dangling this.
WebRequestSystem::WebRequestSystem() : runtime_(Runtime::Current()) {
    InitCurlOnce();
    multi_ = curl_multi_init();
    if (!multi_) throw std::runtime_error("libcurl: cannot create a multi handle");
    // curl_multi_setopt is variadic and reads a long here, which is why kMaxConnections is
    // declared long rather than int.
    curl_multi_setopt(multi_, CURLMOPT_MAX_TOTAL_CONNECTIONS, kMaxConnections);
    hook_ = runtime_.AddPhaseHook(FramePhase::FrameBegin, [this] { Pump(); });
}

// The hook goes first so that Pump cannot run again. The tables are emptied into locals, which are
// released only at the closing brace, after curl_multi_cleanup; the easy handles are taken off the
// multi handle before that.
WebRequestSystem::~WebRequestSystem() {
    runtime_.RemovePhaseHook(hook_);
    // The process is ending: transfers in flight stop here, and their callbacks, which
    // would reach into a world that is already gone, do not run.
    auto active = std::move(active_);
    auto waiting = std::move(waiting_);
    auto files = std::move(files_);
    auto replayed = std::move(replayed_);
    for (auto& [sequence, request] : replayed) request->Detach();
    for (auto& f : files) f->requestPtr()->Detach();
    for (auto& [easy, request] : active) {
        curl_multi_remove_handle(multi_, easy);
        request->Detach();
    }
    for (auto& request : waiting) request->Detach();
    curl_multi_cleanup(multi_);
}

// Numbers start at 1 and count every request, files included. A replay matches answers by this
// number, so it has to send its requests in the recorded order.
void WebRequestSystem::Start(std::shared_ptr<WebRequest> request) {
    request->system_ = this;
    request->sentAt_ = std::chrono::steady_clock::now();
    request->sequence_ = ++sent_;
    WebAnswerLog* log = AnswerLog(runtime_);
    if (log && log->replaying()) {
        // Answered from the record in the frame its answer arrived, by file or network alike.
        replayed_.emplace(request->sequence_, std::move(request));
        return;
    }
    request->answerLog_ = log;
    if (request->IsFileUrl()) {
        // Read from the next frame's start on, like every other completion.
        files_.push_back(std::make_unique<FileTransfer>(std::move(request)));
        return;
    }
    waiting_.push_back(std::move(request));
    Promote();
}

// Requests that fail to start are completed on the spot and take no slot, so the loop goes on to
// the next one. If all of them fail, the result is false.
bool WebRequestSystem::Promote() {
    bool moved = false;
    while (!waiting_.empty() && static_cast<long>(active_.size()) < kMaxConnections) {
        auto request = std::move(waiting_.front());
        waiting_.pop_front();
        long timeoutMs = 0;
        if (request->timeout > 0) {
            auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - request->sentAt_);
            // Time spent in the queue counts against the time-out: with 30 s allowed and 12,500 ms
            // waited, 17,500 ms remain. An overdue request gets 1, since 0 stands for no limit.
            timeoutMs = std::max<long>(1, request->timeout * 1000L - static_cast<long>(waited.count()));
        }
        std::string failure;
        CURL* easy = nullptr;
        try {
            easy = request->Prepare(timeoutMs);
            CURLMcode mc = curl_multi_add_handle(multi_, easy);
            if (mc != CURLM_OK)
                failure = std::string("Cannot start the transfer: ") + curl_multi_strerror(mc);
        } catch (const std::exception& e) {
            failure = e.what();
        }
        if (!failure.empty()) {
            request->system_ = nullptr;
            request->FinishWith(WebRequest::Result::ConnectionError, failure, true);
            continue;
        }
        active_.emplace(easy, std::move(request));
        moved = true;
    }
    return moved;
}

void WebRequestSystem::ExpireWaiting() {
    auto now = std::chrono::steady_clock::now();
    std::vector<std::shared_ptr<WebRequest>> expired;
    // Expired requests are moved out before any is completed, because a completion that sends or
    // aborts a request would change waiting_ during the erase. A time-out of zero or less never
    // expires here.
    std::erase_if(waiting_, [&](const std::shared_ptr<WebRequest>& r) {
        if (r->timeout <= 0 || now - r->sentAt_ < std::chrono::seconds(r->timeout)) return false;
        expired.push_back(r);
        return true;
    });
    for (auto& r : expired) {
        r->system_ = nullptr;
        r->FinishWith(
            WebRequest::Result::ConnectionError,
            "Timeout was reached (no connection came free within " + std::to_string(r->timeout) + " s)",
            true);
    }
}

// Looks through the tables in turn and drops the request without completing it. If it is in none
// of them, only its link to the system is cleared.
void WebRequestSystem::Cancel(WebRequest& request) {
    request.system_ = nullptr;
    if (auto r = replayed_.find(request.sequence_); r != replayed_.end() && r->second.get() == &request) {
        auto keep = std::move(r->second);
        replayed_.erase(r);
        return;
    }
    if (auto f =
            std::find_if(files_.begin(), files_.end(), [&](auto& t) { return &t->request() == &request; });
        f != files_.end()) {
        auto keep = std::move(*f);  // the transfer may hold the last reference
        files_.erase(f);
        return;
    }
    // request.easy_ is still read after the erase, so keep must live until the handle has been
    // removed.
    if (auto it = active_.find(request.easy_); request.easy_ && it != active_.end()) {
        auto keep = std::move(it->second);  // the table may hold the last reference
        active_.erase(it);
        curl_multi_remove_handle(multi_, request.easy_);
        return;
    }
    auto it = std::find_if(waiting_.begin(), waiting_.end(), [&](auto& r) { return r.get() == &request; });
    if (it != waiting_.end()) {
        auto keep = std::move(*it);
        waiting_.erase(it);
    }
}

bool WebRequestSystem::Idle() {
    long ms = -1;
    curl_multi_timeout(multi_, &ms);
    // Zero means libcurl wants to act at once; -1 means no timer is set, which leaves the decision
    // to the sockets. The poll below has a zero time-out and returns immediately.
    if (ms == 0) return false;
    int ready = 0;
    curl_multi_poll(multi_, nullptr, 0, 0, &ready);
    return ready == 0;
}

void WebRequestSystem::PumpFiles() {
    // By identity, not position: a completion may start or abort other requests.
    std::vector<FileTransfer*> now;
    // Files added by a completion during this pass are not in the list and get their first step
    // next frame.
    for (auto& f : files_) now.push_back(f.get());
    for (FileTransfer* t : now) {
        auto it = std::find_if(files_.begin(), files_.end(), [&](auto& f) { return f.get() == t; });
        if (it == files_.end()) continue;  // aborted by an earlier completion
        auto request = t->requestPtr();
        bool done = false;
        try {
            done = t->Step();
        } catch (const std::exception& e) {
            // A read that throws ends only its own request; the remaining files still get their
            // step.
            request->FinishWith(WebRequest::Result::ConnectionError, e.what(), true);
            done = true;
        }
        if (!done) continue;
        request->system_ = nullptr;
        // Searched again because the step or the completion may have changed files_ and
        // invalidated the iterator.
        it = std::find_if(files_.begin(), files_.end(), [&](auto& f) { return f.get() == t; });
        if (it != files_.end()) {
            auto keep = std::move(*it);
            files_.erase(it);
        }
    }
}

void WebRequestSystem::PumpReplay(WebAnswerLog& log) {
    while (const WebAnswer* answer = log.NextAnswer(runtime_.time().frameCount)) {
        auto it = replayed_.find(answer->sequence);
        if (it == replayed_.end()) {
            // Answered in the record as it was sent, later in its frame: given at the next
            // frame's start, once this replay has sent it too.
            if (answer->sequence > sent_) return;
            log.Diverged("the record answers request " + std::to_string(answer->sequence) + " (" +
                         answer->method + " " + answer->url + "), which this replay no longer waits for");
            return;
        }
        if (it->second->method() != answer->method || it->second->url() != answer->url) {
            log.Diverged("the record answers request " + std::to_string(answer->sequence) + " (" +
                         answer->method + " " + answer->url + "), but this replay sent " +
                         it->second->method() + " " + it->second->url());
            return;
        }
        auto request = std::move(it->second);
        replayed_.erase(it);
        request->system_ = nullptr;
        // Copied before TakeAnswer moves the log on, so the completion does not depend on the
        // log's own entry.
        const WebAnswer given = *answer;
        log.TakeAnswer();
        request->FinishRecorded(given);
    }
}

void WebRequestSystem::Pump() {
    // In a replay neither libcurl nor the time-out check runs: only the record completes requests.
    if (WebAnswerLog* log = AnswerLog(runtime_); log && log->replaying()) {
        PumpReplay(*log);
        return;
    }
    if (!files_.empty()) PumpFiles();
    // A second pass starts the transfers that took the places of finished ones, so a
    // kept-alive connection does not sit idle until the next frame.
    for (int pass = 0; pass < 2 && !active_.empty(); ++pass) {
        // Only the first pass may be skipped; the second follows a promotion, so there is a new
        // transfer to start.
        if (pass == 0 && Idle()) break;  // cheaper than a pass when nothing moved
        int running = 0;
        CURLMcode mc = curl_multi_perform(multi_, &running);
        if (mc != CURLM_OK) runtime_.log().Error(std::string("WebRequestSystem: ") + curl_multi_strerror(mc));

        // Collected first: completion callbacks may start or abort other requests.
        std::vector<std::pair<CURL*, CURLcode>> finished;
        int left = 0;
        // The handle and result are copied out because a message does not survive
        // curl_multi_remove_handle.
        while (CURLMsg* msg = curl_multi_info_read(multi_, &left))
            if (msg->msg == CURLMSG_DONE) finished.emplace_back(msg->easy_handle, msg->data.result);

        for (auto [easy, code] : finished) {
            auto it = active_.find(easy);
            if (it == active_.end()) continue;  // aborted by an earlier callback
            auto request = std::move(it->second);
            // The slot is free before Finish runs: with 16 active, the table is down to 15, so a
            // request sent from the callback can lead to a promotion at once.
            active_.erase(it);
            curl_multi_remove_handle(multi_, easy);
            request->system_ = nullptr;
            request->Finish(code);
        }
        if (!Promote()) break;
    }
    // Checked last, so that waiting requests are offered the slots freed in this frame before they
    // are timed out.
    if (!waiting_.empty()) ExpireWaiting();
}

}  // namespace engine
