#include "framework/assets/ImageLoder.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "engine/core/Application.h"
#include "engine/core/Guard.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/graphics/Texture2D.h"
#include "engine/net/WebRequest.h"
#include "framework/assets/AssetsManager.h"
#include "framework/routines/CoroutineManager.h"
#include "framework/utility/UtilityDebug.h"
#include "framework/utility/UtilityEcryption.h"

namespace VeskoFramework {
namespace {
namespace fs = std::filesystem;

// The most of a URL's tail that a cache name keeps: the name must stay well inside the
// file system's 255 bytes even when the last full stop is far from the end.
constexpr std::size_t kMaxSuffixBytes = 32;

bool NameSafe(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// The cache name's tail: the URL's text from its last full stop on (".png"), where every
// byte after the full stop that is not an ASCII letter, digit, "-" or "_" becomes "_",
// and at most 32 bytes after the full stop are kept. So "/", "\", NUL and "..", which
// could take the name out of the cache folder, never reach it, and neither do "?", "#"
// and "%", which would change what the name reads as inside a file URL. A plain
// extension is kept as it is. Throws std::invalid_argument without a full stop.
std::string CacheSuffix(const std::string& url) {
    const std::size_t dot = url.rfind('.');
    if (dot == std::string::npos)
        throw std::invalid_argument("ImageLoder: the url has no full stop, so no cache file name: " + url);
    std::string suffix = ".";
    for (std::size_t i = dot + 1; i < url.size() && suffix.size() <= kMaxSuffixBytes; ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        suffix += NameSafe(c) ? static_cast<char>(c) : '_';
    }
    return suffix;
}

// The text after the source's last full stop; what decides the cache file's encoding.
std::string Extension(const std::string& source) {
    const std::size_t dot = source.rfind('.');
    return dot == std::string::npos ? std::string() : source.substr(dot + 1);
}
}  // namespace

std::string ImageLoder::CacheFolder() {
    return engine::Application::persistentDataPath() + "/Caches/Image/";
}

std::string ImageLoder::CacheFilePath(const std::string& url) {
    const std::string suffix = CacheSuffix(url);
    const std::string folder = CacheFolder();
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec)
        Utility::Debug::LogWarningFM("ImageLoder.CacheFilePath cannot create " + folder + ": " +
                                     ec.message());
    return folder + Utility::Ecryption::MD5HashString(url) + suffix;
}

std::string ImageLoder::GetCahePath(const std::string& url) {
    return AssetsManager::FileUrl(CacheFilePath(url));
}

const ImageLoder::CacheImage* ImageLoder::Find(const std::string& key) const {
    for (const CacheImage& c : allLoadsTexture_)
        if (c.url == key) return &c;
    return nullptr;
}

void ImageLoder::GetTexture(const std::string& url, Callback callback, bool cacheToMemory, bool cacheToLocal,
                            FailCallback fail) {
    KeyedCallback keyed;
    if (callback)
        keyed = [callback = std::move(callback)](Texture t, const std::string&) { callback(std::move(t)); };
    GetTexture(url, std::move(keyed), cacheToMemory, cacheToLocal, std::move(fail));
}

void ImageLoder::GetTexture(const std::string& url, KeyedCallback callback, bool cacheToMemory,
                            bool cacheToLocal, FailCallback fail) {
    if (const CacheImage* hit = Find(url)) {
        if (callback) callback(hit->texture, url);
        return;
    }
    const std::string path = CacheFilePath(url);
    const std::string fileUrl = AssetsManager::FileUrl(path);
    if (const CacheImage* hit = Find(fileUrl)) {
        if (callback) callback(hit->texture, fileUrl);
        return;
    }
    std::error_code ec;
    const bool cached = cacheToLocal && fs::is_regular_file(path, ec);
    CoroutineManager::Instance().StartCoroutine(DoLoad(cached ? fileUrl : url, url, std::move(callback),
                                                       cacheToMemory, cacheToLocal, std::move(fail)));
}

engine::Routine ImageLoder::DoLoad(std::string source, std::string url, KeyedCallback callback,
                                   bool cacheToMemory, bool cacheToLocal, FailCallback fail) {
    std::shared_ptr<engine::WebRequest> req;
    std::string error;
    const bool sent = engine::GuardWith(
        [&] {
            req = engine::WebRequest::GetTexture(source);
            req->SendWebRequest();
        },
        [&](const std::string& what) { error = what; });
    if (sent) co_await req;

    Texture texture;
    if (sent) {
        if (req->result() != engine::WebRequest::Result::Success) {
            error = req->error();
        } else if (!(texture = req->downloadHandler().texture())) {
            error = "no picture in the answer";
        } else if (!texture->LoadPixelData(&error)) {
            // A picture whose header reads but whose data is damaged would show (and be
            // cached) as a clear rectangle: it is a failed load.
            texture.reset();
        }
    }
    if (req) req->Dispose();

    if (!texture) {
        engine::Debug::LogWarning("doload image fail url:" + source + " error:" + error);
        // A damaged or unreadable cache file is replaced by a fresh download of the URL.
        if (source != url) {
            co_await DoLoad(url, url, std::move(callback), cacheToMemory, cacheToLocal, std::move(fail));
            co_return;
        }
        if (fail) engine::Guard("ImageLoder fail callback", [&] { fail(source, error); });
        co_return;
    }
    if (callback) engine::Guard("ImageLoder callback", [&] { callback(texture, source); });
    if (cacheToMemory) Cache(source, texture);
    if (cacheToLocal) WriteCacheFile(source, *texture);
}

void ImageLoder::WriteCacheFile(const std::string& source, const engine::Texture2D& texture) {
    std::string path;
    if (!engine::GuardWith([&] { path = CacheFilePath(source); },
                           [&](const std::string& what) {
                               Utility::Debug::LogWarningFM("ImageLoder.WriteCacheFile " + what);
                           }))
        return;
    const std::vector<std::uint8_t> bytes =
        Extension(source) == "jpg" ? texture.EncodeToJPG() : texture.EncodeToPNG();
    // Written aside and renamed over the old file, so that a crash or a full disk never
    // leaves a cut-off picture under the cache name.
    const std::string temp = path + ".part" + std::to_string(::getpid());
    bool written = false;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        written = !bytes.empty() && out.good();
    }
    std::error_code ec;
    if (written) fs::rename(temp, path, ec);
    if (!written || ec) {
        fs::remove(temp, ec);
        Utility::Debug::LogWarningFM("ImageLoder.WriteCacheFile cannot write " + path);
    }
}

void ImageLoder::Cache(const std::string& url, Texture texture) {
    if (static_cast<int>(allLoadsTexture_.size()) > _maxCacheCount) {
        allLoadsTexture_.erase(allLoadsTexture_.begin());
        return;
    }
    allLoadsTexture_.push_back({url, std::move(texture), nullptr});
}

void ImageLoder::Clear() {
    allLoadsTexture_.clear();
    allLoadsImage_.clear();
    if (engine::Runtime* rt = engine::Runtime::CurrentOrNull()) rt->resources().UnloadUnused();
}

}  // namespace VeskoFramework
