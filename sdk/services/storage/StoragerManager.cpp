#include "sdk/services/storage/StoragerManager.h"

#include "engine/core/PlayerPrefs.h"
#include "engine/core/Runtime.h"
#include "sdk/SDKConfig.h"
#include "sdk/services/storage/ArchivesManager.h"

namespace VeskoSDK {

StoragerManager& StoragerManager::Instance() {
    return engine::Runtime::Current().Singleton<StoragerManager>();
}

// With the prefix on and the game name "Abc", "vk_isPrivacy" is stored as "Abcvk_isPrivacy".
// Changing the switch or the name later makes values stored under the old form unreachable through
// this class.
std::string StoragerManager::StoredKey(std::string_view key) {
    if (!SDKConfig::ArchivesAddPrefix()) return std::string(key);
    std::string stored = SDKConfig::GameName();
    stored += key;
    return stored;
}

void StoragerManager::SetString(std::string_view key, std::string_view value) {
    const std::string k = StoredKey(key);
    // One durable change: a value stored but never pooled would never reach the archive.
    engine::PlayerPrefs::WriteTogether([&] {
        engine::PlayerPrefs::SetString(k, value);
        ArchivesManager::Instance().SetString(k, std::string(value));
    });
}

std::string StoragerManager::GetString(std::string_view key, std::string_view defaultValue) {
    return engine::PlayerPrefs::GetString(StoredKey(key), defaultValue);
}

void StoragerManager::SetInt(std::string_view key, int32_t value) {
    const std::string k = StoredKey(key);
    // One durable change: a value stored but never pooled would never reach the archive.
    engine::PlayerPrefs::WriteTogether([&] {
        engine::PlayerPrefs::SetInt(k, value);
        ArchivesManager::Instance().SetInt(k, value);
    });
}

int32_t StoragerManager::GetInt(std::string_view key, int32_t defaultValue) {
    return engine::PlayerPrefs::GetInt(StoredKey(key), defaultValue);
}

void StoragerManager::SetFloat(std::string_view key, float value) {
    const std::string k = StoredKey(key);
    // One durable change: a value stored but never pooled would never reach the archive.
    engine::PlayerPrefs::WriteTogether([&] {
        engine::PlayerPrefs::SetFloat(k, value);
        ArchivesManager::Instance().SetFloat(k, value);
    });
}

float StoragerManager::GetFloat(std::string_view key, float defaultValue) {
    return engine::PlayerPrefs::GetFloat(StoredKey(key), defaultValue);
}

bool StoragerManager::HasKey(std::string_view key) {
    return engine::PlayerPrefs::HasKey(StoredKey(key));
}

void StoragerManager::DeleteKey(std::string_view key) {
    const std::string k = StoredKey(key);
    engine::PlayerPrefs::DeleteKey(k);
    ArchivesManager::Instance().DeleteKey(k);
}

}  // namespace VeskoSDK
