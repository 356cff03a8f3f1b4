#pragma once
// The cloud-archive service: the pool of pending values that the local store hands
// every write to, its uploads (on a timer, at MaxPool entries, on pause, quit and the
// mini-game host's hide), and the download of a newer server copy at start-up.
//
// The pool is persisted under "ArchivesManager_cache" after every change, together with
// the batches whose upload has not been answered yet: a batch leaves the stored pool only
// when the server has taken it, so a process that ends mid-upload sends it again on its
// next run. A failed upload puts its batch back, except the keys written or deleted since
// it left, whose newer state wins. An entry's type follows the last value set under its key, so every
// uploaded value is of the kind its type names. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/TypeInfo.h"

namespace VeskoSDK {

// The result code of an archive download.
enum class VeskoSDKGetArchivesStatue { SUCCESS = 0, FAIL = 1, ISNULL = 2, ISLOCK = 3, UPLOCAL = 4 };

// The type of a pending value, its `t`.
enum class KeyType : int32_t { String = 0, Int = 1, Float = 2 };

// One pending value: JSON members in the order t, k, v.
struct Category {
    KeyType t = KeyType::String;
    std::string k;
    std::variant<std::string, int32_t, float> v;

    nlohmann::ordered_json ToJson() const;
    // Null when `j` is not an entry whose value is of the kind its type names (a string
    // for String, a 32-bit integer for Int, a number within float range for Float), or
    // when its type is none of the three.
    static std::optional<Category> FromJson(const nlohmann::ordered_json& j);
};

// The server's records.
struct ArchivesData {
    VESKO_RECORD(ArchivesData)
    int32_t archivesVersion = 0;
    std::string archivesContent;
    static void Reflect(engine::TypeBuilder<ArchivesData>& t);
};

struct GetArchivesResponse {
    VESKO_RECORD(GetArchivesResponse)
    std::string msg;
    int32_t code = 0;
    ArchivesData data;
    static void Reflect(engine::TypeBuilder<GetArchivesResponse>& t);
};

struct SaveArchivesResponse {
    VESKO_RECORD(SaveArchivesResponse)
    std::string msg;
    int32_t code = 0;
    static void Reflect(engine::TypeBuilder<SaveArchivesResponse>& t);
};

class ArchivesManager {
public:
    static ArchivesManager& Instance();

    // Pool size at which a batch is sent at once.
    static constexpr int32_t MaxPool = 100;
    // The preferences key of the persisted pool.
    const std::string _cacheKey = "ArchivesManager_cache";
    // The preferences key of the local archive version.
    static constexpr const char* kDataVersionKey = "Vk_DataVersion";

    using GetOnlineDataCallback = std::function<void(VeskoSDKGetArchivesStatue, const std::string&)>;

    // Hooks the frame, pause, quit and host-hide events (once) and loads the persisted pool.
    void Init();
    // Pending values by stored key; the latest value of a key wins.
    void SetString(const std::string& key, const std::string& value);
    void SetInt(const std::string& key, int32_t value);
    void SetFloat(const std::string& key, float value);
    // Removes the key's pending entry, if any, from the pool and its stored copy.
    void DeleteKey(const std::string& key);
    // Downloads the server copy when it is newer and reports through `callback`.
    void GetOnlineData(GetOnlineDataCallback callback);
    // Uploads the pending values now.
    void Flash();

    // The pending pool, in the order its keys were first added.
    const std::vector<Category>& Pending() const { return _categorys; }
    // Batches sent and not answered yet.
    std::size_t UploadsInFlight() const { return inFlight_.size(); }
    // Seconds since the last send.
    float CurrentTimer() const { return _curTimer; }

private:
    // A batch on its way, with the number of the write that gave each entry its value.
    struct Batch {
        std::vector<Category> entries;
        std::vector<uint64_t> writes;
    };

    void Add(const std::string& key, KeyType type, std::variant<std::string, int32_t, float> value);
    void Send();
    void Persist();
    bool IsArchive() const;
    void Update();
    // Sends the unanswered batch `id` on the configured channel (1 or 2).
    void Upload(int id, int32_t ver);
    void OnUploadAnswer(int id, int32_t ver, const std::string& text, const char* errorTag);
    void PutBack(int id);
    // Whether entry `i` of `batch` still holds its key's latest value.
    bool IsCurrent(const Batch& batch, std::size_t i) const;
    void DownloadJson(const GetOnlineDataCallback& callback);
    void DownloadCompressed(const GetOnlineDataCallback& callback);
    // Writes the archive content's entries straight into the preferences store.
    void Restore(const std::string& content);

    std::vector<Category> _categorys;
    float _curTimer = 0;
    std::map<int, Batch> inFlight_;
    int nextBatch_ = 1;
    // The number of each key's latest write or deletion: an unanswered batch's entry is
    // current only while no later one came, so a failed batch never brings back a value
    // that a newer one (pending, on its way or already uploaded) or a deletion replaced.
    std::map<std::string, uint64_t> lastWrite_;
    uint64_t writes_ = 0;
    bool hooked_ = false;
};

}  // namespace VeskoSDK
