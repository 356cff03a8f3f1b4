/*
 * Answers game code's questions about the application from state that the current Runtime holds,
 * and turns locale text into a SystemLanguage. A() fetches that state anew on each call, so the
 * answers follow whichever runtime is current. The data path, frame rate, quit request and log go
 * to other parts of the engine instead. The language functions need no runtime: they share one
 * name table, read by index in one direction and searched in the other.
 */
#include "engine/core/Application.h"

#include <cstring>

#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

namespace engine {

// Indexed by the value of SystemLanguage, so the names must stand in the order of the enum, with
// Unknown last; a language added to one must be added at the same place in the other.
static const char* const kLanguageNames[] = {"Afrikaans",
                                             "Arabic",
                                             "Basque",
                                             "Belarusian",
                                             "Bulgarian",
                                             "Catalan",
                                             "Chinese",
                                             "Czech",
                                             "Danish",
                                             "Dutch",
                                             "English",
                                             "Estonian",
                                             "Faroese",
                                             "Finnish",
                                             "French",
                                             "German",
                                             "Greek",
                                             "Hebrew",
                                             "Hungarian",
                                             "Icelandic",
                                             "Indonesian",
                                             "Italian",
                                             "Japanese",
                                             "Korean",
                                             "Latvian",
                                             "Lithuanian",
                                             "Norwegian",
                                             "Polish",
                                             "Portuguese",
                                             "Romanian",
                                             "Russian",
                                             "SerboCroatian",
                                             "Slovak",
                                             "Slovenian",
                                             "Spanish",
                                             "Swedish",
                                             "Thai",
                                             "Turkish",
                                             "Ukrainian",
                                             "Vietnamese",
                                             "ChineseSimplified",
                                             "ChineseTraditional",
                                             "Unknown"};

// The index is not checked: l must be one of the declared enumerators.
const char* SystemLanguageName(SystemLanguage l) {
    return kLanguageNames[static_cast<int>(l)];
}

SystemLanguage ParseSystemLanguage(const std::string& text) {
    // Full names are tried first and must match exactly, case included. The bound takes in
    // Unknown, so that name is also found here rather than parsed as a locale.
    for (int i = 0; i <= static_cast<int>(SystemLanguage::Unknown); ++i)
        if (text == kLanguageNames[i]) return static_cast<SystemLanguage>(i);
    // Cuts off the encoding, then splits at the first separator: "zh_CN.UTF-8" becomes "zh_CN",
    // which gives lang "zh" and region "CN". Without a dot, find returns npos and the whole text
    // is kept.
    std::string t = text.substr(0, text.find('.'));
    // An empty locale and the plain C and POSIX ones name no language, so they count as English.
    if (t.empty() || t == "C" || t == "POSIX") return SystemLanguage::English;
    std::string lang = t.substr(0, t.find_first_of("_-"));
    std::string region = t.size() > lang.size() ? t.substr(lang.size() + 1) : "";
    // Chinese is the one language whose region matters: "zh_TW" gives ChineseTraditional, while
    // "zh_CN" and a bare "zh" give ChineseSimplified. The plain Chinese value comes only from its
    // full name.
    if (lang == "zh") {
        if (region == "TW" || region == "HK" || region == "MO" || region == "Hant")
            return SystemLanguage::ChineseTraditional;
        return SystemLanguage::ChineseSimplified;
    }
    // Only these codes are known. Another one, such as "cs", ends as Unknown, although the name
    // "Czech" is accepted above.
    static const std::pair<const char*, SystemLanguage> codes[] = {
        {"en", SystemLanguage::English},    {"ja", SystemLanguage::Japanese},
        {"ko", SystemLanguage::Korean},     {"fr", SystemLanguage::French},
        {"de", SystemLanguage::German},     {"es", SystemLanguage::Spanish},
        {"it", SystemLanguage::Italian},    {"ru", SystemLanguage::Russian},
        {"pt", SystemLanguage::Portuguese}, {"nl", SystemLanguage::Dutch},
        {"th", SystemLanguage::Thai},       {"vi", SystemLanguage::Vietnamese},
        {"tr", SystemLanguage::Turkish},    {"ar", SystemLanguage::Arabic},
        {"pl", SystemLanguage::Polish},     {"id", SystemLanguage::Indonesian},
        {"uk", SystemLanguage::Ukrainian},  {"sv", SystemLanguage::Swedish}};
    for (auto& [code, l] : codes)
        if (lang == code) return l;
    return SystemLanguage::Unknown;
}

namespace Application {
static ApplicationState& A() {
    return Runtime::Current().application();
}
std::string persistentDataPath() {
    return A().persistentDataPath.string();
}
std::string streamingAssetsPath() {
    return A().streamingAssetsPath.string();
}
std::string dataPath() {
    return Runtime::Current().resources().root().string();
}
SystemLanguage systemLanguage() {
    return A().systemLanguage;
}
RuntimePlatform platform() {
    return A().platform;
}
// Tests for the one editor value of RuntimePlatform; an editor platform added to the enum must be
// added here too.
bool isEditor() {
    return A().platform == RuntimePlatform::LinuxEditor;
}
bool isMobilePlatform() {
    return A().platform == RuntimePlatform::Android || A().platform == RuntimePlatform::IPhonePlayer;
}
std::string version() {
    return A().version;
}
std::string productName() {
    return A().productName;
}
std::string identifier() {
    return A().identifier;
}
// Returns a reference into Time, so game code sets the rate by assigning to the result.
int& targetFrameRate() {
    return Time::targetFrameRate();
}
void Quit() {
    Runtime::Current().RequestQuit();
}
// Keeps the address in the state, where a later call overwrites it, and logs it; nothing is opened
// here.
void OpenURL(const std::string& url) {
    A().lastOpenedUrl = url;
    Runtime::Current().log().Info("Application.OpenURL: " + url);
}
}  // namespace Application

}  // namespace engine
