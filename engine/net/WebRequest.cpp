/*
 * Takes one request from creation to its result. Create checks method and body, SendWebRequest
 * hands the object to the WebRequestSystem singleton, Prepare builds the libcurl handle, the
 * callbacks fill body, headers and progress, and Finish turns libcurl's code into a Result. File
 * reads, aborts and replayed answers end through FinishFile, FinishWith and FinishRecorded
 * instead. Each ending releases the handle, settles result and error, and calls CompleteNow last.
 * While the handle lives it points into this object, so the object, its body and its header list
 * must outlast it.
 */
#include "engine/net/WebRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <stdexcept>

#include "engine/core/Runtime.h"
#include "engine/net/WebAnswerLog.h"
#include "engine/net/WebRequestSystem.h"

namespace engine {

namespace {

// The sizes are compared first because this form of std::equal reads as much of b as a is long.
// The casts matter too: std::tolower is undefined for a negative char.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// RFC 9110 token characters: what a header name may consist of.
bool IsToken(std::string_view s) {
    if (s.empty()) return false;
    for (unsigned char c : s) {
        if (std::isalnum(c)) continue;
        if (std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos)
            continue;
        return false;
    }
    return true;
}

// Returns a view into the caller's buffer, so a result that is kept must be copied. Line ends go
// only from the back, where libcurl leaves them on header lines: " text/html\r\n" gives
// "text/html".
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

float Fraction(curl_off_t now, curl_off_t total) {
    // libcurl reports a total of 0 while the length is unknown, which would otherwise divide by
    // zero. 50 of 200 gives 0.25, and a count beyond the total is held at 1.
    if (total <= 0) return 0.f;
    return std::clamp(static_cast<float>(static_cast<double>(now) / static_cast<double>(total)), 0.f, 1.f);
}

// Transport failures that mean the answer arrived but could not be taken in.
bool IsDataProcessing(CURLcode code) {
    switch (code) {
        case CURLE_WRITE_ERROR:
        case CURLE_BAD_CONTENT_ENCODING:
        case CURLE_FILESIZE_EXCEEDED:
            return true;
        default:
            return false;
    }
}

}  // namespace

// Static functions because libcurl takes plain C function pointers; `self` is the request that
// Prepare registered as callback data. Allocation failures are caught here since an exception must
// not unwind through libcurl's C frames.
struct WebRequest::Callbacks {
    static size_t Body(char* data, size_t size, size_t count, void* self) {
        auto* r = static_cast<WebRequest*>(self);
        size_t n = size * count;
        // Tested before the append, so the buffer never grows past the limit: with a limit of 100
        // and 90 bytes held, a chunk of 10 is taken and one of 11 refused. The flag lets Finish
        // tell this from running out of memory, as both end in the same libcurl code.
        if (r->download_.bytes_.size() + n > r->maxResponseBytes) {
            r->bodyTooLarge_ = true;
            return 0;  // libcurl ends the transfer with CURLE_WRITE_ERROR
        }
        try {
            r->download_.bytes_.insert(r->download_.bytes_.end(), data, data + n);
        } catch (const std::bad_alloc&) {
            r->bodyOverflow_ = true;
            return 0;  // libcurl ends the transfer with CURLE_WRITE_ERROR
        }
        return n;
    }

    static size_t Header(char* data, size_t size, size_t count, void* self) {
        auto* r = static_cast<WebRequest*>(self);
        size_t n = size * count;
        std::string_view line(data, n);
        try {
            if (line.starts_with("HTTP/")) {
                // Each response (a redirect, an interim 100) starts a fresh set.
                r->statusLine_ = std::string(Trim(line));
                r->responseHeaders_.clear();
            } else if (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
                // A line that starts with a blank continues the header before it: "X-A: one"
                // followed by "  two" is kept as "one two". With no header before it, the line is
                // dropped.
                if (!r->responseHeaders_.empty()) {
                    r->responseHeaders_.back().second += ' ';
                    r->responseHeaders_.back().second += Trim(line);
                }
            } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
                r->responseHeaders_.emplace_back(std::string(Trim(line.substr(0, colon))),
                                                 std::string(Trim(line.substr(colon + 1))));
            }
        } catch (const std::bad_alloc&) {
            r->bodyOverflow_ = true;
            return 0;
        }
        return n;
    }

    static int Progress(void* self, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal,
                        curl_off_t ulNow) {
        auto* r = static_cast<WebRequest*>(self);
        // The operation's overall progress follows the download alone; the upload share is kept
        // separately. Returning anything but 0 would generally make libcurl abort the transfer.
        r->downloadedBytes_ = static_cast<std::uint64_t>(dlNow);
        r->uploadedBytes_ = static_cast<std::uint64_t>(ulNow);
        r->downloadProgress_ = Fraction(dlNow, dlTotal);
        r->uploadProgress_ = Fraction(ulNow, ulTotal);
        r->SetProgress(r->downloadProgress_);
        return 0;
    }
};

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    return Create("GET", std::move(url));
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, std::string_view body) {
    return Create("POST", std::move(url), std::string(body));
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, std::span<const std::uint8_t> body) {
    // The string serves as a byte buffer here; it is built from a range, so zero bytes in the body
    // survive.
    return Create("POST", std::move(url), std::string(body.begin(), body.end()));
}

std::shared_ptr<WebRequest> WebRequest::Put(std::string url, std::string_view body) {
    return Create("PUT", std::move(url), std::string(body));
}

std::shared_ptr<WebRequest> WebRequest::Put(std::string url, std::span<const std::uint8_t> body) {
    return Create("PUT", std::move(url), std::string(body.begin(), body.end()));
}

std::shared_ptr<WebRequest> WebRequest::GetTexture(std::string url) {
    auto r = Get(std::move(url));
    r->download_.decodesTexture_ = true;
    return r;
}

std::shared_ptr<WebRequest> WebRequest::Create(std::string method, std::string url, std::string body) {
    // The method may go into the request line as it stands, so blanks and line breaks must not get
    // in.
    if (!IsToken(method)) throw std::invalid_argument("WebRequest: '" + method + "' is not an HTTP method");
    // The comparison is case-sensitive, as in Prepare: "get" counts as a custom method, not as
    // GET.
    if ((method == "GET" || method == "HEAD") && !body.empty())
        throw std::invalid_argument("WebRequest: a " + method + " request to " + url + " carries no body");
    // Key is private, so outside code cannot name it and goes through Create, while make_shared
    // can still reach the public constructor. Shared ownership is needed for shared_from_this in
    // SendWebRequest.
    return std::make_shared<WebRequest>(Key{}, std::move(method), std::move(url), std::move(body));
}

WebRequest::WebRequest(Key, std::string method, std::string url, std::string body)
    : method_(std::move(method)), url_(std::move(url)), body_(std::move(body)) {}

WebRequest::~WebRequest() {
    ReleaseHandle();
}

void WebRequest::SetRequestHeader(std::string_view name, std::string_view value) {
    if (sent_)
        throw std::logic_error("WebRequest.SetRequestHeader: the request to " + url_ +
                               " has already been sent");
    if (!IsToken(name))
        throw std::invalid_argument("WebRequest.SetRequestHeader: '" + std::string(name) +
                                    "' is not a valid header name");
    // A line break in a value would end the header early and start another one, and a NUL would
    // cut the line short when it is passed to libcurl as a C string.
    if (value.find_first_of("\r\n") != std::string_view::npos || value.find('\0') != std::string_view::npos)
        throw std::invalid_argument("WebRequest.SetRequestHeader: the value of header '" + std::string(name) +
                                    "' contains a line break or NUL");
    for (auto& [n, v] : requestHeaders_)
        if (EqualsNoCase(n, name)) {
            v = std::string(value);
            return;
        }
    requestHeaders_.emplace_back(std::string(name), std::string(value));
}

bool WebRequest::HasRequestHeader(std::string_view name) const {
    return std::any_of(requestHeaders_.begin(), requestHeaders_.end(),
                       [&](auto& h) { return EqualsNoCase(h.first, name); });
}

std::string WebRequest::GetRequestHeader(std::string_view name) const {
    for (auto& [n, v] : requestHeaders_)
        if (EqualsNoCase(n, name)) return v;
    return {};
}

std::string WebRequest::GetResponseHeader(std::string_view name) const {
    std::string out;
    bool found = false;
    for (auto& [n, v] : responseHeaders_) {
        if (!EqualsNoCase(n, name)) continue;
        // A flag rather than a test for empty output, so an empty first value still counts: "" and
        // "b" give ", b".
        if (found) out += ", ";
        out += v;
        found = true;
    }
    return out;
}

std::shared_ptr<WebRequest> WebRequest::SendWebRequest() {
    if (disposed_)
        throw std::logic_error("WebRequest.SendWebRequest: the request to " + url_ + " has been disposed");
    if (sent_)
        throw std::logic_error("WebRequest.SendWebRequest: the request to " + url_ +
                               " has already been sent");
    // Reached when Abort was called before sending: the request is then done although sent_ is
    // still false.
    if (isDone())
        throw std::logic_error("WebRequest.SendWebRequest: the request to " + url_ + " has been aborted");
    if (timeout < 0)
        throw std::invalid_argument("WebRequest.SendWebRequest: negative timeout " + std::to_string(timeout));
    if (redirectLimit < 0)
        throw std::invalid_argument("WebRequest.SendWebRequest: negative redirect limit " +
                                    std::to_string(redirectLimit));
    auto self = shared_from_this();
    auto& system = Runtime::Current().Singleton<WebRequestSystem>();
    // Set after the system has been fetched, so a failure there leaves the request unsent, and
    // before Start, so whatever Start runs already sees it as sent.
    sent_ = true;
    system.Start(self);
    return self;
}

CURL* WebRequest::Prepare(long timeoutMs) {
    static_assert(sizeof(errorBuffer_) >= CURL_ERROR_SIZE);
    CURL* e = curl_easy_init();
    if (!e) throw std::runtime_error("libcurl: cannot create a transfer");
    // Stored at once, so ReleaseHandle frees the handle even if a later step here throws.
    easy_ = e;
    // Cleared so that Finish finds an empty detail when libcurl had nothing to write.
    errorBuffer_[0] = '\0';
    curl_easy_setopt(e, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, this);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorBuffer_);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https,file");
    // Narrower than the list above: a web answer may not redirect the transfer to a local file.
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // With a limit of 0 following is switched off altogether, so a 302 is itself the answer and
    // Finish takes it as a success. Following with a maximum of 0 would fail with
    // CURLE_TOO_MANY_REDIRECTS instead.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, redirectLimit > 0 ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(redirectLimit));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, timeoutMs);
    // Refuses an answer that announces a longer body before any of it arrives.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(std::min<std::uint64_t>(maxResponseBytes, INT64_MAX)));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Callbacks::Body);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Callbacks::Header);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Callbacks::Progress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, this);

    // POST and PUT send a body even when it is empty; other methods, such as DELETE, do so only
    // when they were given one.
    bool sendsBody = method_ == "POST" || method_ == "PUT" || !body_.empty();
    if (method_ == "GET") {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (method_ == "HEAD") {
        // Tells libcurl that no body follows; with only the method word changed it would wait for
        // one.
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else {
        if (sendsBody) {
            // Used for every method with a body, so PUT takes its bytes from memory too;
            // CURLOPT_CUSTOMREQUEST below then changes just the method word.
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body_.size()));
            // libcurl keeps this pointer and does not copy the bytes, so body_ must not change
            // until the handle is released. The explicit size above lets the body contain zero
            // bytes.
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, body_.data());
        }
        if (method_ != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method_.c_str());
    }

    for (auto& [name, value] : requestHeaders_) {
        // "Name;" is libcurl's way of sending a header with an empty value.
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        headerList_ = curl_slist_append(headerList_, line.c_str());
    }
    if (sendsBody) {
        // A body goes out as the caller's bytes: no form content type of libcurl's own,
        // and no 100-continue round trip.
        if (!HasRequestHeader("Content-Type")) headerList_ = curl_slist_append(headerList_, "Content-Type:");
        // A name with a colon and nothing after it makes libcurl leave the header out, unlike the
        // "Name;" form above, which sends it empty.
        if (!HasRequestHeader("Expect")) headerList_ = curl_slist_append(headerList_, "Expect:");
    }
    if (headerList_) curl_easy_setopt(e, CURLOPT_HTTPHEADER, headerList_);
    return e;
}

// The handle goes first because it still refers to the header list. Nulling both pointers lets
// every ending, and then the destructor, call this again without effect.
void WebRequest::ReleaseHandle() {
    if (easy_) {
        curl_easy_cleanup(easy_);
        easy_ = nullptr;
    }
    if (headerList_) {
        curl_slist_free_all(headerList_);
        headerList_ = nullptr;
    }
}

bool WebRequest::IsFileUrl() const {
    return url_.size() >= 5 && EqualsNoCase(std::string_view(url_).substr(0, 5), "file:");
}

void WebRequest::TakeBody() {
    if (!download_.decodesTexture_) {
        result_ = Result::Success;
        return;
    }
    std::string why;
    auto texture = std::make_shared<Texture2D>();
    // The texture is handed over only once decoding succeeds, so texture() stays null after a
    // failure while the undecoded bytes remain in data().
    if (texture->LoadImage(download_.bytes_, &why)) {
        download_.texture_ = std::move(texture);
        result_ = Result::Success;
    } else {
        result_ = Result::DataProcessingError;
        error_ = "Cannot decode the image from " + url_ + ": " + why;
    }
}

void WebRequest::Finish(int curlCode) {
    auto code = static_cast<CURLcode>(curlCode);
    long status = 0;
    // Everything asked of the handle, including the scheme text it owns, must be read before
    // ReleaseHandle below.
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
    responseCode_ = status;
    // The scheme libcurl used, not the URL's first letters: a URL without a scheme is
    // sent as HTTP, and its status counts as one.
    char* scheme = nullptr;
    curl_easy_getinfo(easy_, CURLINFO_SCHEME, &scheme);
    const bool isHttp = scheme && EqualsNoCase(std::string_view(scheme).substr(0, 4), "http");
    std::string detail = errorBuffer_;
    long redirects = 0;
    curl_easy_getinfo(easy_, CURLINFO_REDIRECT_COUNT, &redirects);
    long osErrno = 0;
    curl_easy_getinfo(easy_, CURLINFO_OS_ERRNO, &osErrno);
    ReleaseHandle();

    if (code == CURLE_OK) {
        // The body stays for the caller, but TakeBody is skipped, so the error page of a texture
        // request is not decoded as an image.
        if (isHttp && status >= 400) {
            result_ = Result::ProtocolError;
            error_ = statusLine_.empty() ? "HTTP " + std::to_string(status) : statusLine_;
        } else {
            TakeBody();
        }
    } else if (bodyTooLarge_ || code == CURLE_FILESIZE_EXCEEDED) {
        // This case comes before IsDataProcessing because a chunk refused by Body also arrives as
        // CURLE_WRITE_ERROR; only the flag tells the two apart.
        result_ = Result::DataProcessingError;
        error_ = "The answer from " + url_ + " is longer than the limit of " +
                 std::to_string(maxResponseBytes) + " bytes";
        download_.bytes_.clear();
        download_.bytes_.shrink_to_fit();
    } else if (IsDataProcessing(code)) {
        result_ = Result::DataProcessingError;
        error_ = bodyOverflow_ ? "Out of memory while receiving " + url_ : curl_easy_strerror(code);
        if (!bodyOverflow_ && !detail.empty()) error_ += " (" + detail + ")";
    } else {
        // No answer to go by: whatever arrived of a body is not an answer.
        result_ = Result::ConnectionError;
        error_ = curl_easy_strerror(code);
        // The system's word for a failed connect ("Connection refused"), which libcurl's
        // own text leaves out.
        if (osErrno != 0 &&
            (code == CURLE_COULDNT_CONNECT || code == CURLE_RECV_ERROR || code == CURLE_SEND_ERROR)) {
            const std::string why = std::strerror(static_cast<int>(osErrno));
            // Added only when libcurl's detail does not already contain it, so the reason is not
            // given twice.
            if (detail.find(why) == std::string::npos) error_ += ": " + why;
        }
        if (!detail.empty()) error_ += " (" + detail + ")";
        if (code == CURLE_TOO_MANY_REDIRECTS)
            error_ = "Redirect refused: " + url_ + " redirects more than " + std::to_string(redirectLimit) +
                     " times (" + error_ + ")";
        else if (code == CURLE_UNSUPPORTED_PROTOCOL && redirects > 0)
            error_ = "Redirect refused: " + url_ + " redirects to a scheme other than http or https (" +
                     error_ + ")";
        download_.bytes_.clear();
    }
    CompleteNow(true);
}

void WebRequest::FinishFile(std::string error, Result failure) {
    ReleaseHandle();
    // The bytes are already in download_, where FileTransfer reads them directly. responseCode_ is
    // left alone, since a file has no status.
    if (error.empty()) {
        TakeBody();
    } else {
        result_ = failure;
        error_ = std::move(error);
        download_.bytes_.clear();
        download_.bytes_.shrink_to_fit();
    }
    CompleteNow(true);
}

void WebRequest::CompleteNow(bool answered) {
    // Both reach 1 for failures and aborts as well, so full progress means finished, not
    // successful.
    downloadProgress_ = 1.f;
    uploadProgress_ = 1.f;
    // The log is told first because a completion callback may dispose the request and so clear the
    // body and headers to be recorded.
    if (answered && answerLog_) answerLog_->Answered(sequence_, *this);
    Complete("the completion callback of a web request to " + url_);
}

void WebRequest::FinishWith(Result result, std::string error, bool answered) {
    ReleaseHandle();
    result_ = result;
    error_ = std::move(error);
    download_.bytes_.clear();
    CompleteNow(answered);
}

void WebRequest::FinishRecorded(const WebAnswer& answer) {
    ReleaseHandle();
    responseCode_ = answer.status;
    responseHeaders_ = answer.headers;
    download_.bytes_.assign(answer.body.begin(), answer.body.end());
    downloadedBytes_ = download_.bytes_.size();
    uploadedBytes_ = body_.size();
    // The record holds the enumerator's number, 1 for Success and 4 for DataProcessingError, so
    // reordering Result would change the meaning of existing records.
    const auto recorded = static_cast<Result>(answer.result);
    if (recorded == Result::Success) {
        // Decoded again, as the answer was: the texture is not in the record.
        TakeBody();
    } else {
        result_ = recorded;
        error_ = answer.error;
    }
    // False, so an answer taken from a record is not reported to a log again.
    CompleteNow(false);
}

void WebRequest::Abort() {
    if (isDone()) return;
    // Comes first, while the handle still exists, because FinishWith frees it. An unsent request
    // has no system and is simply completed as aborted.
    if (system_) system_->Cancel(*this);
    FinishWith(Result::ConnectionError, "Request aborted");
}

void WebRequest::Detach() {
    // Both are cleared before finishing: code run by the completion can no longer reach the system
    // through this request, and the `completed` callback does not run.
    system_ = nullptr;
    completed = nullptr;
    FinishWith(Result::ConnectionError, "Request aborted: the runtime ended");
}

void WebRequest::Dispose() {
    // Must precede the clearing below, since a running transfer still reads from body_. A request
    // that was never sent is not completed, only barred from sending; result, error and status
    // remain readable.
    if (system_) Abort();
    disposed_ = true;
    download_.bytes_.clear();
    download_.bytes_.shrink_to_fit();
    download_.texture_.reset();
    responseHeaders_.clear();
    body_.clear();
    body_.shrink_to_fit();
}

}  // namespace engine
