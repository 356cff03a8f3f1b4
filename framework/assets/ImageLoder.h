#pragma once
// Pictures by URL as textures, with a small memory cache (about 50 textures, oldest
// first) and an optional file cache under the persistent data folder's "/Caches/Image/",
// where a URL's picture is kept under the MD5 hex of the URL and its extension. Loads
// run as routines on the framework's host; callbacks come on the main thread. The HTTP
// client owns the one instance (HttpManager::GetImageLoder()).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Routine.h"

namespace engine {
class Sprite;
class Texture2D;
}  // namespace engine

namespace VeskoFramework {

class ImageLoder {
public:
    using Texture = std::shared_ptr<engine::Texture2D>;
    using Callback = std::function<void(Texture)>;
    // The texture and the key it was found or loaded under: the URL, or "file://" and
    // its cache file when it came from the file cache.
    using KeyedCallback = std::function<void(Texture, const std::string&)>;
    // Why a picture could not be had: its source and the reason.
    using FailCallback = std::function<void(const std::string& source, const std::string& error)>;

    struct CacheImage {
        std::string url;
        Texture texture;
        std::shared_ptr<engine::Sprite> sprite;
    };

    ImageLoder() = default;

    // Finds the texture in memory (callback at once) or loads it: from its cache file
    // when cacheToLocal and the file is there, else from the URL. A failed load logs
    // "doload image fail url:" and its source as a warning and calls only `fail`.
    // Throws std::invalid_argument for a URL without a full stop (no cache name).
    void GetTexture(const std::string& url, Callback callback, bool cacheToMemory, bool cacheToLocal,
                    FailCallback fail = nullptr);
    void GetTexture(const std::string& url, KeyedCallback callback, bool cacheToMemory, bool cacheToLocal,
                    FailCallback fail = nullptr);
    // "file://" and the URL's cache file path; creates the cache folder when missing.
    std::string GetCahePath(const std::string& url);
    // The URL's cache file path (no "file://").
    std::string CacheFilePath(const std::string& url);
    // Empties the memory cache and lets the resources nothing else holds go.
    void Clear();

    // Adds to the memory cache; once it holds more than the limit, an insert drops the
    // oldest entry instead of adding.
    void Cache(const std::string& url, Texture texture);

    const std::vector<CacheImage>& allLoadsTexture() const { return allLoadsTexture_; }
    const std::vector<CacheImage>& allLoadsImage() const { return allLoadsImage_; }
    int maxCacheCount() const { return _maxCacheCount; }

    // The cache folder: the persistent data folder and "/Caches/Image/".
    static std::string CacheFolder();

private:
    engine::Routine DoLoad(std::string source, std::string url, KeyedCallback callback, bool cacheToMemory,
                           bool cacheToLocal, FailCallback fail);
    const CacheImage* Find(const std::string& key) const;
    void WriteCacheFile(const std::string& source, const engine::Texture2D& texture);

    std::vector<CacheImage> allLoadsTexture_;
    std::vector<CacheImage> allLoadsImage_;
    int _maxCacheCount = 50;
};

}  // namespace VeskoFramework
