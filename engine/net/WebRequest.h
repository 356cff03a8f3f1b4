#pragma once
// One HTTP(S) or file:// transfer, driven by the frame loop without blocking it.
// Routines wait for it:
//
//   auto req = engine::WebRequest::Get(url);
//   req->timeout = 5;
//   req->SetRequestHeader("Content-Type", "application/json");
//   co_await req->SendWebRequest();
//   if (req->result() == engine::WebRequest::Result::Success) Use(req->downloadHandler().text());
//
// Completion (isDone, the `completed` callback) happens on the main thread at the start
// of a frame. A request in flight is kept alive by the engine until it completes.

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/AsyncOperation.h"
#include "engine/net/DownloadHandler.h"

typedef void CURL;
struct curl_slist;

namespace engine {

class WebAnswerLog;
class WebRequestSystem;
struct WebAnswer;

class WebRequest : public AsyncOperation, public std::enable_shared_from_this<WebRequest> {
    struct Key {};

public:
    enum class Result {
        InProgress,
        Success,
        ConnectionError,      // no answer: refused, unresolved, timed out, aborted, unreadable file
        ProtocolError,        // an answer with a status of 400 or more; its body is kept. Also a
                              // file:// URL outside the game's data folders (nothing read)
        DataProcessingError,  // an answer whose body could not be taken in (e.g. not an image)
    };

    static std::shared_ptr<WebRequest> Get(std::string url);
    // The body is sent exactly as given, with no Content-Type unless one is set.
    static std::shared_ptr<WebRequest> Post(std::string url, std::string_view body);
    static std::shared_ptr<WebRequest> Post(std::string url, std::span<const std::uint8_t> body);
    static std::shared_ptr<WebRequest> Put(std::string url, std::string_view body);
    static std::shared_ptr<WebRequest> Put(std::string url, std::span<const std::uint8_t> body);
    // A GET whose body is decoded as an image (downloadHandler().texture()).
    static std::shared_ptr<WebRequest> GetTexture(std::string url);
    // Any method ("GET", "POST", "PUT", "DELETE", "HEAD", ...); throws
    // std::invalid_argument for a method that is not a token or a GET or HEAD with a body.
    static std::shared_ptr<WebRequest> Create(std::string method, std::string url, std::string body = {});

    WebRequest(Key, std::string method, std::string url, std::string body);
    ~WebRequest() override;
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    // Seconds; 0 waits for ever. Read when the request is sent.
    int timeout = 0;
    // Redirects followed; 0 follows none.
    int redirectLimit = 32;
    // The largest body taken in, in bytes; a longer answer (or file) ends as a
    // DataProcessingError and keeps nothing. Read when the request is sent.
    static constexpr std::uint64_t kDefaultMaxResponseBytes = 64ull << 20;
    std::uint64_t maxResponseBytes = kDefaultMaxResponseBytes;

    const std::string& url() const { return url_; }
    const std::string& method() const { return method_; }

    // Headers go out in the order they were first set; setting a name again (in any
    // case) replaces its value in place. Throws std::invalid_argument for a name that is
    // not an HTTP token or a value with a line break, std::logic_error once sent.
    void SetRequestHeader(std::string_view name, std::string_view value);
    // Empty when not set.
    std::string GetRequestHeader(std::string_view name) const;
    const std::vector<std::pair<std::string, std::string>>& requestHeaders() const { return requestHeaders_; }

    // Starts the transfer and returns this request, for co_await. Throws
    // std::logic_error when sent before or disposed, std::invalid_argument for a
    // negative timeout or redirect limit.
    std::shared_ptr<WebRequest> SendWebRequest();
    // Ends a transfer in flight as a ConnectionError "Request aborted" (callbacks run).
    void Abort();
    // Aborts what is in flight and lets go of the received data.
    void Dispose();

    Result result() const { return result_; }
    // 0 until a status line arrived.
    long responseCode() const { return responseCode_; }
    // Empty on success; the transport's reason or the status line otherwise.
    const std::string& error() const { return error_; }
    // 0..1; stays 0 while the length of the body is unknown.
    float downloadProgress() const { return downloadProgress_; }
    float uploadProgress() const { return uploadProgress_; }
    std::uint64_t downloadedBytes() const { return downloadedBytes_; }
    std::uint64_t uploadedBytes() const { return uploadedBytes_; }
    const DownloadHandler& downloadHandler() const { return download_; }
    // Case-insensitive; repeated headers joined with ", "; empty when absent.
    std::string GetResponseHeader(std::string_view name) const;
    const std::vector<std::pair<std::string, std::string>>& responseHeaders() const {
        return responseHeaders_;
    }

private:
    friend class WebRequestSystem;
    friend class FileTransfer;

    // Called by the system on the main thread. timeoutMs 0: none.
    CURL* Prepare(long timeoutMs);
    void Finish(int curlCode);
    // A file:// request, which the system reads itself: done with the whole file read
    // (an empty error) or with what went wrong.
    void FinishFile(std::string error, Result failure);
    // A body that arrived whole: decoded when it is a texture, else taken as it is.
    void TakeBody();
    bool IsFileUrl() const;
    // Ends the request without an answer (aborted, timed out waiting for a connection).
    // `answered`: the system ended it, not its caller, so a session record keeps it.
    void FinishWith(Result result, std::string error, bool answered = false);
    // A replay: the recorded answer in place of the network's.
    void FinishRecorded(const WebAnswer& answer);
    void Detach();  // the runtime ended with the request in flight

    struct Callbacks;  // libcurl's callbacks, in the source file
    void ReleaseHandle();
    bool HasRequestHeader(std::string_view name) const;
    void CompleteNow(bool answered);

    std::string method_;
    std::string url_;
    std::string body_;
    std::vector<std::pair<std::string, std::string>> requestHeaders_;
    std::vector<std::pair<std::string, std::string>> responseHeaders_;
    std::string statusLine_;
    DownloadHandler download_;
    Result result_ = Result::InProgress;
    long responseCode_ = 0;
    std::string error_;
    float downloadProgress_ = 0;
    float uploadProgress_ = 0;
    std::uint64_t downloadedBytes_ = 0;
    std::uint64_t uploadedBytes_ = 0;
    bool sent_ = false;
    bool disposed_ = false;
    bool bodyOverflow_ = false;
    bool bodyTooLarge_ = false;

    WebRequestSystem* system_ = nullptr;  // while in flight
    WebAnswerLog* answerLog_ = nullptr;   // a recorder, from the send on
    std::uint64_t sequence_ = 0;          // the session's count of requests sent, at this one
    std::chrono::steady_clock::time_point sentAt_;
    CURL* easy_ = nullptr;
    curl_slist* headerList_ = nullptr;
    char errorBuffer_[256] = {};
};

}  // namespace engine
