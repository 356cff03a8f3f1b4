#pragma once
// Paths into the game's packaged read-only data folder (the streaming assets), and loads
// of a file from any URL, such a path included, as text and bytes with progress.

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Routine.h"
#include "framework/assets/LoadWebFileResult.h"

namespace VeskoFramework {

class AssetsManager {
public:
    using Callback = std::function<void(LoadWebFileResult&)>;

    // Created on first use: logs "AssetsManager init".
    static AssetsManager& Instance();
    AssetsManager();

    // The packaged data folder's path and "/".
    std::string GetStreamingAssetsPath() const;
    std::string GetStreamingAssetsPath(const std::string& path) const;

    // Loads `url` (or a local path such as GetStreamingAssetsPath gives) with a fresh record (time-out 5 s)
    // on the framework's routine host and calls `cb` once when done, on failure too (success false, error
    // set).
    engine::Coroutine LoadWebFile(const std::string& url, Callback cb);
    // The load as a routine over the caller's record, for the caller to run; set its
    // timeout and onProgressChange first.
    static engine::Routine LoadWebFile(std::string url, std::shared_ptr<LoadWebFileResult> fileResult,
                                       Callback cb);

    // A local path as a file URL that reads back exactly that path: bytes a URL reads
    // specially ("%", "?", "#", spaces, ...) are escaped.
    static std::string FileUrl(const std::string& path);
};

}  // namespace VeskoFramework
