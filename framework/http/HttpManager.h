#pragma once
// The framework's one HTTP client: GET, POST and PUT requests sent from routines on the
// framework's routine host, with header maps, time-outs and back-to-back retries. It
// does not interpret answers: the success callback gets the body of a response below
// 400, the fail callback the body of the last failed attempt (empty when no response
// arrived). Callbacks run on the main thread in a later frame; nothing is thrown to the
// caller. Paths are appended to FrameworkConfig::BaseUrl, urls are used as given.
// Each attempt logs its answer ("HttpManager.Get.done", "HttpManager.Post.done"), an
// answer over 512 bytes as its start and length; a failed attempt also logs the reason
// the request layer gives ("HttpManager.Get.fail = URL error:REASON": time-out, body
// limit, refused redirect or connection, HTTP status).

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/ordered_map.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "framework/http/HttpForm.h"

namespace VeskoFramework {

class ImageLoder;

// Request headers, or a form of string members, kept in insertion order.
using HttpHeader = nlohmann::ordered_map<std::string, std::string>;

class HttpManager {
public:
    using TextCallback = std::function<void(const std::string&)>;
    using BytesCallback = std::function<void(const std::vector<std::uint8_t>&)>;
    using FailCallback = std::function<void(const std::string&)>;
    // No header map: no headers are set.
    using Header = std::optional<HttpHeader>;

    // Created on first use: logs "HttpManager init".
    static HttpManager& Instance();
    HttpManager();

    // `loop` is the total number of attempts (0 and 1: one); `timeout` is in whole
    // seconds, 0 (or less) meaning FrameworkConfig::HttpTimeout.
    engine::Coroutine Get(const std::string& url, TextCallback success, FailCallback fail,
                          Header header = std::nullopt, int loop = 1, int timeout = 0);
    engine::Coroutine Get(const std::string& url, BytesCallback success, FailCallback fail,
                          Header header = std::nullopt, int loop = 1, int timeout = 0);
    engine::Coroutine Get1(const std::string& path, TextCallback success, FailCallback fail,
                           Header header = std::nullopt, int loop = 1, int timeout = 0);
    // The body is the compact UTF-8 JSON object of `form`'s string members, in order;
    // empty without a form.
    engine::Coroutine Post1(const std::string& path, const std::optional<HttpHeader>& form,
                            TextCallback success, FailCallback fail, Header header = std::nullopt,
                            int loop = 1, int timeout = 0);
    // The raw posts send no Content-Type of their own: the header map supplies it.
    engine::Coroutine Post3(const std::string& path, const std::string& text, TextCallback success,
                            FailCallback fail, Header header = std::nullopt, int loop = 1, int timeout = 0);
    engine::Coroutine Post4(const std::string& url, const std::string& text, TextCallback success,
                            FailCallback fail, Header header = std::nullopt, int loop = 1, int timeout = 0);
    engine::Coroutine Post5(const std::string& path, std::vector<std::uint8_t> bytes, TextCallback success,
                            FailCallback fail, Header header = std::nullopt, int loop = 1, int timeout = 0);
    // Form posts: one attempt.
    engine::Coroutine Post(const std::string& url, const HttpForm& form, TextCallback success,
                           FailCallback fail, Header header = std::nullopt, int timeout = 0);
    engine::Coroutine Post2(const std::string& path, const HttpForm& form, TextCallback success,
                            FailCallback fail, Header header = std::nullopt, int timeout = 0);
    // No header map: the one header is "Content-Type" "text/json;charset=utf-8".
    void Put(const std::string& url, TextCallback success, FailCallback fail, int loop = 1, int timeout = 0);
    void Put1(const std::string& path, TextCallback success, FailCallback fail, int loop = 1,
              int timeout = 0);

    // What one request routine carries from attempt to attempt.
    struct Request {
        enum class Kind { Get, RawPost, Put, FormPost };
        Kind kind = Kind::Get;
        std::string url;
        std::string body;
        std::string formContentType;  // FormPost only
        Header header;
        TextCallback text;
        BytesCallback bytes;
        FailCallback fail;
        int loop = 1;
        int timeout = 0;
    };

    // The request routine: one attempt, then a fresh routine for the next one while
    // attempts remain; only the last reports.
    static engine::Routine Send(Request request);

    // The image loader of the process, made on the first call; the client owns it.
    ImageLoder& GetImageLoder();

private:
    std::shared_ptr<ImageLoder> imageLoder_;
    engine::Coroutine Start(Request request);
};

}  // namespace VeskoFramework
