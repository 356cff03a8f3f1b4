/*
 * Turns the public request methods into one Request value each and runs it as a routine. Methods
 * that take a path prefix the base URL and pass on to the method that takes a url; Start then
 * hands the Request to the routine host. Send asks Build for the web request, waits for it, logs
 * the outcome and either calls one callback or awaits a new Send with the same Request. The
 * Request's `loop` is the only retry state, so attempts of different requests do not affect each
 * other.
 */
#include "framework/http/HttpManager.h"

#include <nlohmann/json.hpp>
#include <span>

#include "engine/core/Guard.h"
#include "engine/core/Runtime.h"
#include "engine/net/WebRequest.h"
#include "framework/assets/ImageLoder.h"
#include "framework/bootstrap/FrameworkConfig.h"
#include "framework/routines/CoroutineManager.h"
#include "framework/utility/UtilityDebug.h"

namespace VeskoFramework {
namespace {
using Utility::Debug::LogFM;
using Kind = HttpManager::Request::Kind;

constexpr const char* kPutContentType = "text/json;charset=utf-8";
// The most of an answer that a log line holds: a large download (an archive, a file)
// written out whole would cost its size in log and a long frame.
constexpr std::size_t kLoggedAnswerBytes = 512;

// The answer as a log line shows it: whole when short, else its first bytes, cut where
// no UTF-8 character is split, and its length.
std::string LoggedAnswer(const std::vector<std::uint8_t>& bytes) {
    // Besides keeping short answers whole, this return guarantees more than 512 bytes below, so
    // `bytes[cut]` is in range.
    if (bytes.size() <= kLoggedAnswerBytes) return std::string(bytes.begin(), bytes.end());
    // `cut` is the index of the first byte left out. With a three-byte character at 511 to 513,
    // byte 512 is a continuation byte, so `cut` drops to 511, where the lead byte ends the loop:
    // 511 bytes are kept and the whole character is left out.
    std::size_t cut = kLoggedAnswerBytes;
    // Back off continuation bytes (10xxxxxx) to the start of the character they belong
    // to; a character has at most three, so binary data keeps its prefix.
    for (int i = 0; i < 3 && (bytes[cut] & 0xC0) == 0x80; ++i) --cut;
    return std::string(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)) + "... (" +
           std::to_string(bytes.size()) + " bytes)";
}

// Text that is not valid UTF-8 is written with replacement characters rather than
// failing the request: the server gets a readable object either way.
std::string JsonObjectText(const HttpHeader& map) {
    // Starting from an object, not a default null value, makes an empty map come out as "{}"
    // instead of "null".
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (const auto& [name, value] : map) j[name] = value;
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Makes a new web request per attempt from the unchanged Request, without sending it. What it
// throws is caught by the guard in Send and counts as a failed attempt.
std::shared_ptr<engine::WebRequest> Build(const HttpManager::Request& r) {
    std::shared_ptr<engine::WebRequest> req;
    switch (r.kind) {
        case Kind::Get:
            req = engine::WebRequest::Get(r.url);
            break;
        case Kind::RawPost:
        case Kind::FormPost:
            // The view points into the Request held by Send's frame, which lives until the attempt
            // is over.
            req = engine::WebRequest::Post(r.url, std::string_view(r.body));
            break;
        case Kind::Put:
            req = engine::WebRequest::Put(r.url, std::string_view());
            req->SetRequestHeader("Content-Type", kPutContentType);
            break;
    }
    // The caller's positive value wins, then the configured one. A negative configured value
    // becomes 0 on the next line.
    const int timeout = r.timeout > 0 ? r.timeout : FrameworkConfig::HttpTimeout();
    req->timeout = timeout > 0 ? timeout : 0;
    if (r.kind != Kind::Put && r.header) {
        for (const auto& [name, value] : *r.header) req->SetRequestHeader(name, value);
    }
    // Comes after the caller's headers so that a Content-Type given there is kept; the form's own
    // type only fills the gap.
    if (r.kind == Kind::FormPost && req->GetRequestHeader("Content-Type").empty())
        req->SetRequestHeader("Content-Type", r.formContentType);
    return req;
}

// A GET without its answer's callback: the text and bytes forms differ only in that.
HttpManager::Request GetRequest(const std::string& url, HttpManager::FailCallback fail,
                                HttpManager::Header header, int loop, int timeout) {
    HttpManager::Request r;
    r.kind = Kind::Get;
    r.url = url;
    r.fail = std::move(fail);
    r.header = std::move(header);
    r.loop = loop;
    r.timeout = timeout;
    return r;
}
}  // namespace

// One client per engine runtime, held by the runtime current at the time of the call.
HttpManager& HttpManager::Instance() {
    return engine::Runtime::Current().Singleton<HttpManager>();
}

HttpManager::HttpManager() {
    LogFM("HttpManager init");
}

ImageLoder& HttpManager::GetImageLoder() {
    // Constructed here, not in the header, where ImageLoder is only declared.
    if (!imageLoder_) imageLoder_ = std::make_shared<ImageLoder>();
    return *imageLoder_;
}

// The Request is taken by value so that the routine's frame owns the url, body and callbacks
// across the waits, after the starting call has returned.
engine::Routine HttpManager::Send(Request r) {
    // From here on `loop` counts the attempts left after this one. A start value of 3 gives 2, 1
    // and 0 in the three attempts, and the last one reports. Both 1 and 0 leave nothing above
    // zero, hence one attempt.
    r.loop -= 1;
    std::shared_ptr<engine::WebRequest> req;
    // Building and sending are guarded together, so a failure in either is logged and treated like
    // a failed request. `req` is still null when Build threw, so later code tests `sent` or `req`
    // before using it. The wait stands outside because a plain lambda cannot contain the routine's
    // co_await.
    const bool sent = engine::GuardWith(
        [&] {
            req = Build(r);
            req->SendWebRequest();
        },
        [&](const std::string& what) { LogFM("HttpManager.Send.error url = " + r.url + " " + what); });
    if (sent) co_await req;

    // Without a response the body is the shared empty vector, so the logging and callbacks below
    // need no separate case.
    const bool answered = sent && req->result() != engine::WebRequest::Result::ConnectionError;
    static const std::vector<std::uint8_t> kNothing;
    const std::vector<std::uint8_t>& body = answered ? req->downloadHandler().data() : kNothing;
    if (r.kind != Kind::Put) {
        // The log switch is tested first to spare the JSON text of the headers when nothing would
        // be written.
        if (r.header && engine::Runtime::Current().log().logEnabled)
            LogFM("HttpManager.Get.url = " + r.url + " header:" + JsonObjectText(*r.header));
    }
    // PUT requests are logged under the Post label too.
    const char* label = r.kind == Kind::Get ? "HttpManager.Get." : "HttpManager.Post.";
    if (r.kind == Kind::Get)
        LogFM(label + ("done = " + r.url) + " result:" + LoggedAnswer(body) +
              " loop = " + std::to_string(r.loop));
    else
        LogFM(label + ("done = " + r.url) + " result:" + LoggedAnswer(body));

    const bool succeeded = sent && req->result() == engine::WebRequest::Result::Success;
    // Why an attempt failed, as the request layer knows it: the callbacks get only the
    // body, which says nothing when no answer came.
    if (sent && !succeeded) LogFM(label + ("fail = " + r.url) + " error:" + req->error());
    // A lambda, so that the bytes are copied into a string only on the paths that hand out text.
    auto text = [&] { return std::string(body.begin(), body.end()); };
    if (succeeded) {
        // A bytes callback takes precedence over a text one; with neither set, success passes
        // silently.
        if (r.bytes) {
            engine::Guard("HttpManager success callback", [&] { r.bytes(body); });
        } else if (r.text) {
            const std::string answer = text();
            engine::Guard("HttpManager success callback", [&] { r.text(answer); });
        }
    } else if (r.loop > 0 && r.kind != Kind::FormPost) {
        if (req) req->Dispose();
        // Released before the wait, so that a chain of attempts does not hold its finished
        // requests; the reset keeps the Dispose at the end from running a second time on it.
        req.reset();
        // Passes a copy with the lowered count. This routine waits for the new one, so the
        // coroutine the caller holds ends only after the last attempt.
        co_await Send(r);
    } else if (r.fail) {
        const std::string answer = text();
        engine::Guard("HttpManager fail callback", [&] { r.fail(answer); });
    }
    if (req) req->Dispose();
}

engine::Coroutine HttpManager::Start(Request request) {
    return CoroutineManager::Instance().StartCoroutine(Send(std::move(request)));
}

engine::Coroutine HttpManager::Get(const std::string& url, TextCallback success, FailCallback fail,
                                   Header header, int loop, int timeout) {
    Request r = GetRequest(url, std::move(fail), std::move(header), loop, timeout);
    r.text = std::move(success);
    return Start(std::move(r));
}

// The callback's parameter type selects this overload or the text one; a bare nullptr fits both
// and does not compile.
engine::Coroutine HttpManager::Get(const std::string& url, BytesCallback success, FailCallback fail,
                                   Header header, int loop, int timeout) {
    Request r = GetRequest(url, std::move(fail), std::move(header), loop, timeout);
    r.bytes = std::move(success);
    return Start(std::move(r));
}

engine::Coroutine HttpManager::Get1(const std::string& path, TextCallback success, FailCallback fail,
                                    Header header, int loop, int timeout) {
    return Get(FrameworkConfig::BaseUrl() + path, std::move(success), std::move(fail), std::move(header),
               loop, timeout);
}

engine::Coroutine HttpManager::Post1(const std::string& path, const std::optional<HttpHeader>& form,
                                     TextCallback success, FailCallback fail, Header header, int loop,
                                     int timeout) {
    // No form gives an empty body, while a form without members gives "{}".
    return Post3(path, form ? JsonObjectText(*form) : std::string(), std::move(success), std::move(fail),
                 std::move(header), loop, timeout);
}

engine::Coroutine HttpManager::Post3(const std::string& path, const std::string& text, TextCallback success,
                                     FailCallback fail, Header header, int loop, int timeout) {
    return Post4(FrameworkConfig::BaseUrl() + path, text, std::move(success), std::move(fail),
                 std::move(header), loop, timeout);
}

engine::Coroutine HttpManager::Post4(const std::string& url, const std::string& text, TextCallback success,
                                     FailCallback fail, Header header, int loop, int timeout) {
    Request r;
    r.kind = Kind::RawPost;
    r.url = url;
    r.body = text;
    r.text = std::move(success);
    r.fail = std::move(fail);
    r.header = std::move(header);
    r.loop = loop;
    r.timeout = timeout;
    return Start(std::move(r));
}

engine::Coroutine HttpManager::Post5(const std::string& path, std::vector<std::uint8_t> bytes,
                                     TextCallback success, FailCallback fail, Header header, int loop,
                                     int timeout) {
    // A byte-for-byte copy: zero bytes are kept, since the body travels with its length.
    return Post4(FrameworkConfig::BaseUrl() + path, std::string(bytes.begin(), bytes.end()),
                 std::move(success), std::move(fail), std::move(header), loop, timeout);
}

engine::Coroutine HttpManager::Post(const std::string& url, const HttpForm& form, TextCallback success,
                                    FailCallback fail, Header header, int timeout) {
    Request r;
    r.kind = Kind::FormPost;
    r.url = url;
    // Encoded at once, so the caller may change or drop the form after the call.
    r.body = form.Encode();
    r.formContentType = HttpForm::kContentType;
    r.text = std::move(success);
    r.fail = std::move(fail);
    r.header = std::move(header);
    r.loop = 1;
    r.timeout = timeout;
    return Start(std::move(r));
}

engine::Coroutine HttpManager::Post2(const std::string& path, const HttpForm& form, TextCallback success,
                                     FailCallback fail, Header header, int timeout) {
    return Post(FrameworkConfig::BaseUrl() + path, form, std::move(success), std::move(fail),
                std::move(header), timeout);
}

// Sends an empty body and returns no coroutine, so the callbacks are the caller's only sign that
// the request has ended.
void HttpManager::Put(const std::string& url, TextCallback success, FailCallback fail, int loop,
                      int timeout) {
    Request r;
    r.kind = Kind::Put;
    r.url = url;
    r.text = std::move(success);
    r.fail = std::move(fail);
    r.loop = loop;
    r.timeout = timeout;
    Start(std::move(r));
}

void HttpManager::Put1(const std::string& path, TextCallback success, FailCallback fail, int loop,
                       int timeout) {
    Put(FrameworkConfig::BaseUrl() + path, std::move(success), std::move(fail), loop, timeout);
}

}  // namespace VeskoFramework
