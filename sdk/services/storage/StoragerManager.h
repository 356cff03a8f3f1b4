#pragma once
// The SDK layer's typed key-value store: a thin wrapper over the engine's preferences
// that owns the SDK's key names, can put the game's name in front of every key, and
// hands each write and deletion on to the cloud-archive pool.
//
// Stored key = SDKConfig::GameName() + key when SDKConfig::ArchivesAddPrefix() is set
// (no separator), else the key itself. Keys marked "direct" are used straight against
// the preferences store by their owners, never through this wrapper.

#include <cstdint>
#include <string>
#include <string_view>

namespace VeskoSDK {

class StoragerManager {
public:
    static StoragerManager& Instance();

    // Through the wrapper.
    const std::string vk_login_times = "vk_login_times";
    const std::string vk_login_days = "vk_login_days";
    const std::string vk_cur_login_date = "vk_cur_login_date";
    const std::string vk_isVerified = "vk_isVerified";
    const std::string vk_isPrivacy = "vk_isPrivacy";
    const std::string vk_removedad = "vk_removedad";
    const std::string intersTime = "vk_show_inters_times";
    const std::string rewardTime = "vk_show_reward_times";
    const std::string bannerTime = "vk_show_banner_times";
    // Direct.
    const std::string switchBGMKey = "vk_switchBGMKey";
    const std::string switchEffectAudioKey = "vk_SwitchEffectAudioKey";
    const std::string switchVibrateKey = "vk_SwitchVibrateKey";
    const std::string bgmVolumeKey = "vk_bgmVolumeKey";
    const std::string effectVolumeKey = "vk_effectVolumeKey";
    const std::string vk_cur_level = "vk_cur_level";
    const std::string vk_cur_level_model = "vk_cur_level_model";
    // Declared; nothing reads or writes them.
    const std::string vk_all_key = "vk_all_key";
    const std::string vk_tt_openId = "vk_tt_openId";
    const std::string vk_archives_version = "vk_archives_version";

    // Each Set and DeleteKey changes the store first, then tells the archive pool under
    // the same stored key. Gets and HasKey read the store only.
    void SetString(std::string_view key, std::string_view value);
    // An absent key reads as `defaultValue` (empty unless given).
    std::string GetString(std::string_view key, std::string_view defaultValue = "");
    void SetInt(std::string_view key, int32_t value);
    int32_t GetInt(std::string_view key, int32_t defaultValue = 0);
    void SetFloat(std::string_view key, float value);
    float GetFloat(std::string_view key, float defaultValue = 0);
    bool HasKey(std::string_view key);
    void DeleteKey(std::string_view key);

    // The key as it is stored under the current prefix rule.
    static std::string StoredKey(std::string_view key);
};

}  // namespace VeskoSDK
