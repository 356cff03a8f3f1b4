/*
 * Turns local paths into file URLs and runs web loads as coroutines that poll a request once a
 * frame. The callback overload hands a fresh record to the routine overload, which copies the
 * outcome into that record and then calls back. A refused request takes the same way out as a
 * finished one.
 */
#include "framework/assets/AssetsManager.h"

#include "engine/core/Application.h"
#include "engine/core/Guard.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/net/WebRequest.h"
#include "framework/routines/CoroutineManager.h"
#include "framework/utility/UtilityDebug.h"

namespace VeskoFramework {

AssetsManager& AssetsManager::Instance() {
    return engine::Runtime::Current().Singleton<AssetsManager>();
}

AssetsManager::AssetsManager() {
    Utility::Debug::LogFM("AssetsManager init");
}

std::string AssetsManager::GetStreamingAssetsPath() const {
    return engine::Application::streamingAssetsPath() + "/";
}

// Joined as is, so `path` should not begin with "/": "a.json" gives the folder, one "/" and
// "a.json".
std::string AssetsManager::GetStreamingAssetsPath(const std::string& path) const {
    return GetStreamingAssetsPath() + path;
}

std::string AssetsManager::FileUrl(const std::string& path) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out = "file://";
    for (const char ch : path) {
        // Unsigned, because a byte above 127 could be a negative char and would index kHex out of
        // range. A space (0x20) becomes "%20", and the UTF-8 bytes C3 A9 become "%C3%A9".
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_' || c == '.' || c == '~' || c == '/';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

engine::Coroutine AssetsManager::LoadWebFile(const std::string& url, Callback cb) {
    return CoroutineManager::Instance().StartCoroutine(
        LoadWebFile(url, std::make_shared<LoadWebFileResult>(), std::move(cb)));
}

// The parameters are taken by value because the routine outlives the call that started it; its
// frame keeps the record alive, so `r` stays valid across each co_await.
engine::Routine AssetsManager::LoadWebFile(std::string url, std::shared_ptr<LoadWebFileResult> fileResult,
                                           Callback cb) {
    if (!fileResult) fileResult = std::make_shared<LoadWebFileResult>();
    LoadWebFileResult& r = *fileResult;
    engine::Debug::Log("+++++++++TimeOut:" + std::to_string(r.timeout));
    // The packaged data folder is a plain path on the desktop (on a phone it is a URL
    // already): the request layer takes it as a file URL.
    if (url.starts_with('/')) url = FileUrl(url);
    std::shared_ptr<engine::WebRequest> req;
    // A URL or time-out the request layer refuses still ends the load through `cb`, as a
    // failure with the reason, so a caller waiting for it is not left waiting.
    const bool sent = engine::GuardWith(
        [&] {
            req = engine::WebRequest::Get(url);
            req->timeout = r.timeout;
            req->SendWebRequest();
        },
        [&](const std::string& what) { r.error = what; });
    if (sent) {
        // A request already done here skips the loop, so onProgressChange may never be called.
        while (!req->isDone()) {
            r.progress = req->downloadProgress();
            if (r.onProgressChange)
                engine::Guard("AssetsManager progress callback", [&] { r.onProgressChange(r.progress); });
            co_await engine::NextFrame{};
        }
        // Copied before Dispose, and on failure too, so an error response's body is kept.
        r.text = req->downloadHandler().text();
        r.data = req->downloadHandler().data();
        r.success = req->result() == engine::WebRequest::Result::Success;
        if (!r.success) r.error = req->error();
        r.progress = req->downloadProgress();
    } else {
        r.success = false;
        Utility::Debug::LogWarningFM("AssetsManager.LoadWebFile.fail url = " + url + " error:" + r.error);
    }
    // Guarded so that a throwing callback does not skip the Dispose below.
    if (cb) engine::Guard("AssetsManager callback", [&] { cb(r); });
    // Null when WebRequest::Get itself threw.
    if (req) req->Dispose();
}

}  // namespace VeskoFramework
