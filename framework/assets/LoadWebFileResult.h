#pragma once
// One load of AssetsManager::LoadWebFile: what the caller sets before it starts (the
// time-out, a progress listener) and what the load fills in on completion.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace VeskoFramework {

struct LoadWebFileResult {
    // Seconds.
    int32_t timeout = 5;
    // For the caller's use; the loader does not set it.
    std::string url;
    // The response body, as text and as bytes.
    std::string text;
    std::vector<std::uint8_t> data;
    bool success = false;
    // 0..1, updated every frame while loading.
    float progress = 0;
    // Called every frame while loading, with progress.
    std::function<void(float)> onProgressChange;
    // Why the load failed, as the request layer says it; empty on success.
    std::string error;
};

}  // namespace VeskoFramework
