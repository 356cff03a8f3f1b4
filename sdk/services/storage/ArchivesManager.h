#pragma once
// The cloud-archive service: the pool of pending values that the local store hands
// every write to, its uploads, and the download of a newer server copy at start-up.
//
// Cloud archives are not in this build yet. Until they are, the pool keeps nothing:
// Init, the Set operations, DeleteKey and Flash do nothing, and GetOnlineData reports
// FAIL at once, so that the start-up chain goes on to its end as it does after any
// failed download.

#include <cstdint>
#include <functional>
#include <string>

namespace VeskoSDK {

// The result code of an archive download.
enum class VeskoSDKGetArchivesStatue { SUCCESS = 0, FAIL = 1, ISNULL = 2, ISLOCK = 3, UPLOCAL = 4 };

class ArchivesManager {
public:
    static ArchivesManager& Instance();

    // Pool size at which a batch is sent at once.
    static constexpr int32_t MaxPool = 100;

    using GetOnlineDataCallback = std::function<void(VeskoSDKGetArchivesStatue, const std::string&)>;

    void Init();
    // Pending values by stored key; the latest value of a key wins.
    void SetString(const std::string& key, const std::string& value);
    void SetInt(const std::string& key, int32_t value);
    void SetFloat(const std::string& key, float value);
    void DeleteKey(const std::string& key);
    // Downloads the server copy when it is newer and reports through `callback`.
    void GetOnlineData(GetOnlineDataCallback callback);
    // Uploads the pending values now.
    void Flash();
};

}  // namespace VeskoSDK
