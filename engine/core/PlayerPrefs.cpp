/*
 * Forwards each call to the preferences store of whichever runtime is current at that moment, with
 * no checks or state of its own.
 */
#include "engine/core/PlayerPrefs.h"

#include "engine/core/PrefsStore.h"
#include "engine/core/Runtime.h"

namespace engine {

namespace {
PrefsStore& Store() {
    return Runtime::Current().prefs();
}
}  // namespace

void PlayerPrefs::SetInt(std::string_view key, std::int32_t value) {
    Store().SetInt(key, value);
}
// A value held with another type reads as the default: after SetFloat("x", 1), GetInt("x", 5)
// gives 5.
std::int32_t PlayerPrefs::GetInt(std::string_view key, std::int32_t defaultValue) {
    return Store().GetInt(key, defaultValue);
}
void PlayerPrefs::SetFloat(std::string_view key, float value) {
    Store().SetFloat(key, value);
}
float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
    return Store().GetFloat(key, defaultValue);
}
void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    Store().SetString(key, value);
}
std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    return Store().GetString(key, defaultValue);
}
bool PlayerPrefs::HasKey(std::string_view key) {
    return Store().HasKey(key);
}
void PlayerPrefs::DeleteKey(std::string_view key) {
    Store().DeleteKey(key);
}
void PlayerPrefs::DeleteAll() {
    Store().DeleteAll();
}
void PlayerPrefs::Save() {
    Store().Save();
}
// The group belongs to one store, so calls made inside `writes` join it only while the same
// runtime stays current.
void PlayerPrefs::WriteTogether(const std::function<void()>& writes) {
    Store().WriteTogether(writes);
}

}  // namespace engine
