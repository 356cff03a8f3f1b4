/*
 * Holds key values that wait for upload in a pool, sends them to the archive server in numbered
 * batches, and writes a newer server archive into the preferences store. A write goes through Add
 * into the pool and the persisted copy; Send moves the pool into inFlight_ and Upload posts it,
 * after which OnUploadAnswer drops the batch or PutBack returns its entries. The write numbers in
 * lastWrite_ tie these steps together, deciding which copy of a key is the newest. In the other
 * direction GetOnlineData picks a download by channel, and Restore writes the result past the
 * pool. Init has to run before the first write, because a write persists the pool over whatever
 * the last run stored.
 */
#include "sdk/services/storage/ArchivesManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/Input.h"
#include "engine/core/JsonUtility.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Reflect.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "framework/bootstrap/FrameworkConfig.h"
#include "framework/bootstrap/FrameworkEvent.h"
#include "framework/http/HttpManager.h"
#include "framework/utility/UtilityDebug.h"
#include "framework/utility/UtilityEcryption.h"
#include "sdk/SDKConfig.h"
#include "sdk/SDKEvent.h"
#include "sdk/VKSDKBase.h"
#include "sdk/VKSDKManager.h"
#include "sdk/services/storage/StoragerManager.h"

namespace VeskoSDK {

namespace {
using VeskoFramework::Utility::Debug::LogErrorSDK;
using VeskoFramework::Utility::Debug::LogSDK;
using ojson = nlohmann::ordered_json;
using Status = VeskoSDKGetArchivesStatue;

// Can be null, so the helpers below fall back to no login, version 0 and empty headers.
VKSDKBase* Platform() {
    return VKSDKManager::Instance().GetSDK();
}

const DataStruct::LoginData* LoginData() {
    VKSDKBase* sdk = Platform();
    return sdk ? sdk->GetLoginData() : nullptr;
}

int32_t GameVersion() {
    VKSDKBase* sdk = Platform();
    return sdk ? sdk->GetGameVersion() : 0;
}

VeskoFramework::HttpHeader Header() {
    VKSDKBase* sdk = Platform();
    return sdk ? sdk->GetHttpHeader() : VeskoFramework::HttpHeader{};
}

// The shortest text that reads back as the same float, as a JSON number: 0.1f is
// written 0.1, not the 0.10000000149011612 of its double.
ojson FloatJson(float value) {
    // The shortest form of a float needs at most 9 significant digits plus sign, point and
    // exponent, so 32 characters are ample.
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    // Infinity and NaN have no JSON number form and their text would not parse. As a double they
    // are dumped as null, which FromJson later refuses.
    if (ec != std::errc() || !std::isfinite(value)) return ojson(static_cast<double>(value));
    // Parsing the digits back gives a JSON value that prints the same way. A whole float loses its
    // point: 3.0f becomes the text 3 and so a JSON integer, which FromJson has to accept for
    // Float.
    return ojson::parse(std::string_view(buf, static_cast<std::size_t>(end - buf)));
}

// The archive content of a batch: each key's entry as JSON text inside a JSON string.
std::string ContentOf(const std::vector<Category>& batch) {
    // The entry is encoded twice: an Int 5 under coins becomes a member coins whose value is the
    // string {"t":1,"k":"coins","v":5}, with its quotes escaped in the outer text. Restore undoes
    // this with one parse for the archive and another for each member.
    ojson content = ojson::object();
    for (const Category& c : batch) content[c.k] = c.ToJson().dump();
    return content.dump();
}

// Finds the one entry of a key. A key is in the pool at most once, because Add overwrites in place
// and PutBack returns entries whose key has had no later write.
std::vector<Category>::iterator FindKey(std::vector<Category>& pool, const std::string& key) {
    return std::find_if(pool.begin(), pool.end(), [&](const Category& c) { return c.k == key; });
}
}  // namespace

ojson Category::ToJson() const {
    ojson j = ojson::object();
    j["t"] = static_cast<int32_t>(t);
    j["k"] = k;
    // The alternative held by the variant picks the JSON kind, not t. The two agree because Add
    // and FromJson set them together.
    if (const auto* s = std::get_if<std::string>(&v))
        j["v"] = *s;
    else if (const auto* i = std::get_if<int32_t>(&v))
        j["v"] = *i;
    else
        j["v"] = FloatJson(std::get<float>(v));
    return j;
}

std::optional<Category> Category::FromJson(const ojson& j) {
    if (!j.is_object()) return std::nullopt;
    auto t = j.find("t");
    auto k = j.find("k");
    auto v = j.find("v");
    if (t == j.end() || !t->is_number_integer() || k == j.end() || !k->is_string() || v == j.end())
        return std::nullopt;
    Category c;
    c.k = k->get<std::string>();
    // Read as 64 bits so that a large type number cannot wrap onto a valid one: 4294967296 cut to
    // 32 bits would be 0 and pass for String.
    switch (t->get<int64_t>()) {
        case 0:
            if (!v->is_string()) return std::nullopt;
            c.t = KeyType::String;
            c.v = v->get<std::string>();
            return c;
        case 1: {
            if (!v->is_number_integer()) return std::nullopt;
            // Unsigned and signed integers alike, compared without wrapping.
            const bool fits =
                v->is_number_unsigned()
                    ? v->get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
                    : v->get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                          v->get<int64_t>() <= std::numeric_limits<int32_t>::max();
            // 2147483647 passes, while 2147483648 or -2147483649 makes the entry unreadable
            // instead of being stored as a wrapped number.
            if (!fits) return std::nullopt;
            c.t = KeyType::Int;
            c.v = static_cast<int32_t>(v->get<int64_t>());
            return c;
        }
        case 2: {
            // Integers count too, since FloatJson writes 3.0f as 3.
            if (!v->is_number()) return std::nullopt;
            const double d = v->get<double>();
            // Checked before the cast, because converting a double beyond the range of float, such
            // as 1e39, is undefined in C++.
            if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return std::nullopt;
            c.t = KeyType::Float;
            c.v = static_cast<float>(d);
            return c;
        }
        default:
            return std::nullopt;
    }
}

ArchivesManager& ArchivesManager::Instance() {
    return engine::Runtime::Current().Singleton<ArchivesManager>();
}

void ArchivesManager::Init() {
    // A second call must not add the handlers again: with two Update handlers the timer would
    // advance twice per frame.
    if (!hooked_) {
        hooked_ = true;
        VeskoFramework::FrameworkEvent::MonoUpdate().Add([this] { Update(); });
        VeskoFramework::FrameworkEvent::MonoApplicationQuit().Add([this] { Send(); });
        VeskoFramework::FrameworkEvent::MonoApplicationPause().Add([this](bool pause) {
            if (pause) Send();
        });
        SDKEvent::WeChatHide().Add([this] { Send(); });
    }
    const std::string cache = engine::PlayerPrefs::GetString(_cacheKey, "");
    if (!cache.empty()) {
        // With exceptions turned off, broken text gives a discarded value, which is not an object
        // and so ends in the same error branch as a wrong kind of JSON.
        const ojson stored = ojson::parse(cache, nullptr, false);
        if (!stored.is_object()) {
            // What cannot be read cannot be sent; the values themselves are still in the store.
            LogErrorSDK("ArchivesManager.Init.fail unreadable " + _cacheKey +
                        ", the pending pool starts empty");
        } else {
            std::vector<Category> pool;
            for (auto& [key, value] : stored.items()) {
                std::optional<Category> c = Category::FromJson(value);
                // Persist files each entry under its own k, so a differing name marks a damaged
                // entry. It is skipped alone and the rest still load.
                if (!c || c->k != key) {
                    LogErrorSDK("ArchivesManager.Init.skip unreadable pending entry " + key);
                    continue;
                }
                // Write numbers are not persisted. A loaded entry counts as a new write of this
                // run, and Send copies that number into the batch.
                lastWrite_[c->k] = ++writes_;
                pool.push_back(std::move(*c));
            }
            _categorys = std::move(pool);
        }
    }
    LogSDK("ArchivesManager.Init");
}

void ArchivesManager::SetString(const std::string& key, const std::string& value) {
    Add(key, KeyType::String, value);
}

void ArchivesManager::SetInt(const std::string& key, int32_t value) {
    Add(key, KeyType::Int, value);
}

void ArchivesManager::SetFloat(const std::string& key, float value) {
    Add(key, KeyType::Float, value);
}

void ArchivesManager::Add(const std::string& key, KeyType type,
                          std::variant<std::string, int32_t, float> value) {
    // Numbered before anything is stored, so a copy of this key in an unanswered batch is already
    // out of date when Persist runs and does not land in the stored pool.
    lastWrite_[key] = ++writes_;
    auto it = FindKey(_categorys, key);
    if (it != _categorys.end()) {
        // The type follows the value: the store now holds this key with this type, and an
        // entry whose value is not of its type could be neither uploaded nor restored.
        it->t = type;
        // Replacing in place keeps the entry's position and the pool's size, so a key written a
        // hundred times still counts once towards MaxPool.
        it->v = std::move(value);
    } else {
        _categorys.push_back(Category{type, key, std::move(value)});
    }
    Persist();
    // The comparison is not an exact match because the pool can grow past the limit, for instance
    // while archives are off or after PutBack returns a batch.
    if (static_cast<int32_t>(_categorys.size()) >= MaxPool) Send();
}

void ArchivesManager::DeleteKey(const std::string& key) {
    // A deletion takes a write number although it leaves no entry. Without it, an unanswered batch
    // holding the key would still look current and PutBack would bring the value back.
    lastWrite_[key] = ++writes_;
    auto it = FindKey(_categorys, key);
    if (it != _categorys.end()) _categorys.erase(it);
    // Stored too: a deleted value must not come back with the pool at the next start.
    Persist();
}

void ArchivesManager::Persist() {
    // The unanswered batches' current entries and the pool: a restart resends them all,
    // each key with its newest value.
    ojson all = ojson::object();
    for (const auto& [id, batch] : inFlight_)
        for (std::size_t i = 0; i < batch.entries.size(); ++i)
            if (IsCurrent(batch, i)) all[batch.entries[i].k] = batch.entries[i].ToJson();
    for (const Category& c : _categorys) all[c.k] = c.ToJson();
    engine::PlayerPrefs::SetString(_cacheKey, all.empty() ? std::string() : all.dump());
}

// Compares the number the entry left with against the key's latest. If coins was sent as write 7
// and set again as write 8, the batch still holds 7 and its entry is out of date.
bool ArchivesManager::IsCurrent(const Batch& batch, std::size_t i) const {
    auto it = lastWrite_.find(batch.entries[i].k);
    return it != lastWrite_.end() && it->second == batch.writes[i];
}

bool ArchivesManager::IsArchive() const {
    // Without a platform SDK archives count as off, so Send and Update do nothing and the pool
    // just collects.
    VKSDKBase* sdk = Platform();
    return sdk && sdk->IsArchive();
}

void ArchivesManager::Flash() {
    Send();
}

// Turns the whole pool into one batch under a new id. The pool is empty afterwards, so later
// writes gather for the next batch while this one waits for its answer.
void ArchivesManager::Send() {
    if (!IsArchive()) {
        LogSDK("ArchivesManager.Send.IsArchive = false");
        return;
    }
    // Reset before the check for an empty pool, so the period starts over even when there is
    // nothing to send.
    _curTimer = 0;
    if (_categorys.empty()) return;
    const int channel = SDKConfig::ArchivesChannel();
    if (channel != 1 && channel != 2) {
        // No server takes this batch: it is dropped, as the channel setting asks.
        _categorys.clear();
        Persist();
        return;
    }
    const int id = nextBatch_++;
    Batch& batch = inFlight_[id];
    // Taken before the entries move away. Both vectors share one order, which lets IsCurrent pair
    // entries[i] with writes[i].
    for (const Category& c : _categorys) batch.writes.push_back(lastWrite_[c.k]);
    batch.entries = std::move(_categorys);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    _categorys.clear();
    Persist();
    if (!LoginData()) {
        LogSDK("ArchivesManager.UpLoading.loginData = null");
        // Without the login there is no one to upload for yet; the batch waits in the pool.
        PutBack(id);
        return;
    }
    // A device without a stored version sends its first batch as version 1, whereas GetOnlineData
    // reads the same absence as 0.
    Upload(id, engine::PlayerPrefs::GetInt(kDataVersionKey, 1));
}

// Needs a login, which Send has checked, because the log line dereferences it. The callbacks carry
// the batch id rather than a reference, and look the batch up when the answer comes.
void ArchivesManager::Upload(int id, int32_t ver) {
    const std::string content = ContentOf(inFlight_.at(id).entries);
    const int32_t gameVersion = GameVersion();
    LogSDK("ArchivesManager.UpLoading.LocalVersion:" + std::to_string(ver) +
           " OnlineVersion:" + std::to_string(LoginData()->archivesVersion));
    VeskoFramework::HttpManager& http = VeskoFramework::HttpManager::Instance();
    // Channel 1 sends the versions and the Base64 content as form fields. Channel 2 sends the gzip
    // bytes as the raw body, so the versions travel as headers.
    if (SDKConfig::ArchivesChannel() == 1) {
        VeskoFramework::HttpHeader form;
        form["archivesVersion"] = std::to_string(ver);
        form["gameVersion"] = std::to_string(gameVersion);
        form["archivesContent"] = VeskoFramework::Utility::Ecryption::Base64Encrypt(content);
        http.Post1(
            "mini/archives/saveArchives", form,
            [this, id, ver](const std::string& text) { OnUploadAnswer(id, ver, text, "error."); },
            [this, id](const std::string&) { PutBack(id); }, Header(), 1, 0);
        return;
    }
    VeskoFramework::HttpHeader header = Header();
    // A copy, so the extra fields stay with this request and do not reach the platform's own
    // headers.
    header["archivesVersion"] = std::to_string(ver);
    header["gameVersion"] = std::to_string(gameVersion);
    header["Content-Type"] = "application/octet-stream";
    http.Post5(
        "mini/archives/mongoSaveArchives", VeskoFramework::Utility::Ecryption::GzipEncryptByte(content),
        [this, id, ver](const std::string& text) { OnUploadAnswer(id, ver, text, "error2."); },
        [this, id](const std::string& fail) {
            engine::Debug::Log("ArchivesManager.UpLoading.error1." + fail);
            PutBack(id);
        },
        header, 1, 0);
}

// The batch is released on code 200 alone. Any other code, or text that cannot be read, returns
// its entries to the pool.
void ArchivesManager::OnUploadAnswer(int id, int32_t ver, const std::string& text, const char* errorTag) {
    try {
        const SaveArchivesResponse answer = engine::JsonUtility::FromJson<SaveArchivesResponse>(text);
        if (answer.code != 200) return PutBack(id);
    } catch (const std::exception& e) {
        engine::Debug::Log(std::string("ArchivesManager.UpLoading.") + errorTag + e.what());
        return PutBack(id);
    }
    inFlight_.erase(id);
    Persist();
    // Counts on from the version the batch was sent with: a batch accepted as version 5 leaves 6.
    // A failed upload does not touch the number, so a retry can go out under the same one.
    engine::PlayerPrefs::SetInt(kDataVersionKey, ver + 1);
    StoragerManager::Instance().SetString("last_archives_time", VKSDKManager::Instance().Now().ToString());
}

// Returns the entries that are still current to the end of the pool and drops the others, whose
// newer write or deletion counts instead. Nothing is resent here; the entries leave with the next
// Send, whichever trigger calls it.
void ArchivesManager::PutBack(int id) {
    auto batch = inFlight_.find(id);
    // An id that is no longer in flight is ignored.
    if (batch == inFlight_.end()) return;
    for (std::size_t i = 0; i < batch->second.entries.size(); ++i)
        if (IsCurrent(batch->second, i)) _categorys.push_back(std::move(batch->second.entries[i]));
    inFlight_.erase(batch);
    Persist();
}

void ArchivesManager::Update() {
    if (!IsArchive()) return;
    _curTimer += engine::Time::deltaTime();
    if (_curTimer >= static_cast<float>(SDKConfig::ArchivesMaxTime())) {
        Send();
        _curTimer = 0;
    }
    if (engine::Input::GetKeyDown("W")) Send();
}

// Reports SUCCESS after a restore and FAIL with a text otherwise, including when no download is
// needed, so a caller cannot treat FAIL as an error by itself. The callback may be empty.
void ArchivesManager::GetOnlineData(GetOnlineDataCallback callback) {
    const int32_t local = engine::PlayerPrefs::GetInt(kDataVersionKey, 0);
    const DataStruct::LoginData* login = LoginData();
    if (!login) {
        if (callback) callback(Status::FAIL, "未获取到在线数据");
        return;
    }
    const int32_t online = login->archivesVersion;
    LogSDK("ArchivesManager.GetOnlineData.LocalVersion:" + std::to_string(local) +
           " OnlineVersion:" + std::to_string(online));
    // Equal versions need no download: local 5 against online 5 stops here, while local 3 goes on.
    if (local >= online) {
        if (callback) callback(Status::FAIL, "不需要读档");
        return;
    }
    const int channel = SDKConfig::ArchivesChannel();
    if (channel == 1)
        DownloadJson(callback);
    else if (channel == 2)
        DownloadCompressed(callback);
    else if (callback)
        callback(Status::FAIL, "ArchivesChannel " + std::to_string(channel));
    engine::PlayerPrefs::SetInt(kDataVersionKey, online + 1);
}

// The answer is an envelope with code and data, and the content inside it is Base64. Text that
// cannot be parsed throws, here or in Restore, and is reported as FAIL with the exception's
// message.
void ArchivesManager::DownloadJson(const GetOnlineDataCallback& callback) {
    VeskoFramework::HttpManager::Instance().Get1(
        "mini/archives/getArchivesCategory?gameVersion=" + std::to_string(GameVersion()),
        [this, callback](const std::string& text) {
            try {
                const GetArchivesResponse answer = engine::JsonUtility::FromJson<GetArchivesResponse>(text);
                if (answer.code != 200) {
                    if (callback) callback(Status::FAIL, text);
                    return;
                }
                Restore(VeskoFramework::Utility::Ecryption::Base64Decrypt(answer.data.archivesContent));
            } catch (const std::exception& e) {
                if (callback) callback(Status::FAIL, e.what());
                return;
            }
            // Outside the try block, so an exception thrown by the callback itself is not caught
            // and reported as a second result.
            if (callback) callback(Status::SUCCESS, "suc");
        },
        [callback](const std::string& fail) {
            if (callback) callback(Status::FAIL, fail);
        },
        Header(), 1, 0);
}

// The body is compressed and holds the ArchivesData record directly, with no code to check, so an
// empty text or empty content stands for failure. Get receives the full address here, unlike the
// relative path given to Get1.
void ArchivesManager::DownloadCompressed(const GetOnlineDataCallback& callback) {
    VeskoFramework::HttpManager::Instance().Get(
        VeskoFramework::FrameworkConfig::BaseUrl() +
            "mini/archives/mongoGetArchives?gameVersion=" + std::to_string(GameVersion()),
        [this, callback](const std::vector<std::uint8_t>& bytes) {
            try {
                const std::string text = VeskoFramework::Utility::Ecryption::GzipDecrypt(bytes);
                if (text.empty()) {
                    LogSDK("ArchivesManager.GetArchiveMongo.fail jsonStr = null");
                    if (callback) callback(Status::FAIL, "jsonStr = null");
                    return;
                }
                const ArchivesData data = engine::JsonUtility::FromJson<ArchivesData>(text);
                // Caught here for a clear message; parsing an empty text in Restore would throw a
                // less telling one.
                if (data.archivesContent.empty()) {
                    LogSDK("ArchivesManager.GetArchiveMongo.fail archivesContent = null");
                    if (callback) callback(Status::FAIL, "archivesContent = null");
                    return;
                }
                Restore(data.archivesContent);
            } catch (const std::exception& e) {
                if (callback) callback(Status::FAIL, e.what());
                return;
            }
            if (callback) callback(Status::SUCCESS, "suc");
        },
        [callback](const std::string& fail) {
            if (callback) callback(Status::FAIL, fail);
        },
        Header(), 1, 0);
}

// Throws when the archive, or the text of one member, is not valid JSON; both downloads catch this
// and report it. A member that parses but does not hold a usable entry is skipped and the others
// are kept.
void ArchivesManager::Restore(const std::string& content) {
    const ojson archive = ojson::parse(content);
    if (!archive.is_object()) throw std::invalid_argument("archive content is not a JSON object");
    // Everything is read before anything is written, and written as one change: an archive
    // that cannot be read leaves the store as it was, and a restore is never half done.
    std::vector<Category> entries;
    for (auto& [key, text] : archive.items()) {
        if (!text.is_string()) continue;
        const ojson entry = ojson::parse(text.get<std::string>());
        // A null value is what an infinite or NaN float turns into when uploaded; it is passed
        // over without a log line.
        if (entry.is_null() || !entry.is_object() || !entry.contains("v") || entry["v"].is_null()) continue;
        std::optional<Category> c = Category::FromJson(entry);
        if (!c) {
            LogSDK("ArchivesManager.Restore.skip " + key + ": its value is not of its type");
            continue;
        }
        entries.push_back(std::move(*c));
    }
    engine::PlayerPrefs::WriteTogether([&] {
        // Written to the preferences directly and not through Add, so downloaded values do not
        // become pending and go straight back to the server.
        for (const Category& c : entries) {
            if (const auto* s = std::get_if<std::string>(&c.v))
                engine::PlayerPrefs::SetString(c.k, *s);
            else if (const auto* i = std::get_if<int32_t>(&c.v))
                engine::PlayerPrefs::SetInt(c.k, *i);
            else
                engine::PlayerPrefs::SetFloat(c.k, std::get<float>(c.v));
        }
    });
}

// Used by both channels: as the data member of GetArchivesResponse on channel 1, and as the whole
// decompressed body on channel 2.
void ArchivesData::Reflect(engine::TypeBuilder<ArchivesData>& t) {
    t.Field("archivesVersion", &ArchivesData::archivesVersion)
        .Field("archivesContent", &ArchivesData::archivesContent);
}

void GetArchivesResponse::Reflect(engine::TypeBuilder<GetArchivesResponse>& t) {
    t.Field("msg", &GetArchivesResponse::msg)
        .Field("code", &GetArchivesResponse::code)
        .Field("data", &GetArchivesResponse::data);
}

void SaveArchivesResponse::Reflect(engine::TypeBuilder<SaveArchivesResponse>& t) {
    t.Field("msg", &SaveArchivesResponse::msg).Field("code", &SaveArchivesResponse::code);
}

}  // namespace VeskoSDK
