#pragma once
// PlayerPrefs: the game's static face of the preferences store of the current runtime
// (see PrefsStore for types, defaults and durability).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

class PlayerPrefs {
public:
    PlayerPrefs() = delete;

    static void SetInt(std::string_view key, std::int32_t value);
    static std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0);
    static void SetFloat(std::string_view key, float value);
    static float GetFloat(std::string_view key, float defaultValue = 0);
    static void SetString(std::string_view key, std::string_view value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    // Makes everything written so far survive a power cut; each write alone already
    // survives the process ending abruptly (one inside WriteTogether once that returns).
    static void Save();
    // Runs `writes` as one durable change: a process ending before it returns leaves none
    // of its writes stored, one ending after leaves all of them (see PrefsStore).
    static void WriteTogether(const std::function<void()>& writes);
};

}  // namespace engine
