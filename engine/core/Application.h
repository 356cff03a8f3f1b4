#pragma once
// The application's identity, folders and platform, as game code asks the engine.

#include <filesystem>
#include <string>

namespace engine {

enum class RuntimePlatform {
    LinuxPlayer,
    LinuxEditor,
    Android,
    IPhonePlayer,
    WindowsPlayer,
    OSXPlayer,
    WebGLPlayer
};

enum class SystemLanguage {
    Afrikaans,
    Arabic,
    Basque,
    Belarusian,
    Bulgarian,
    Catalan,
    Chinese,
    Czech,
    Danish,
    Dutch,
    English,
    Estonian,
    Faroese,
    Finnish,
    French,
    German,
    Greek,
    Hebrew,
    Hungarian,
    Icelandic,
    Indonesian,
    Italian,
    Japanese,
    Korean,
    Latvian,
    Lithuanian,
    Norwegian,
    Polish,
    Portuguese,
    Romanian,
    Russian,
    SerboCroatian,
    Slovak,
    Slovenian,
    Spanish,
    Swedish,
    Thai,
    Turkish,
    Ukrainian,
    Vietnamese,
    ChineseSimplified,
    ChineseTraditional,
    Unknown
};

const char* SystemLanguageName(SystemLanguage l);
// From a locale such as "zh_CN.UTF-8" or a language name such as "ChineseSimplified".
SystemLanguage ParseSystemLanguage(const std::string& text);

struct ApplicationState {
    std::filesystem::path persistentDataPath;
    std::filesystem::path streamingAssetsPath;
    SystemLanguage systemLanguage = SystemLanguage::English;
    RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
    std::string version;
    std::string productName;
    std::string identifier = "com.vesko.game";
    bool isFocused = true;
    std::string lastOpenedUrl;
};

namespace Application {
std::string persistentDataPath();
std::string streamingAssetsPath();
std::string dataPath();
SystemLanguage systemLanguage();
RuntimePlatform platform();
bool isEditor();
bool isMobilePlatform();
std::string version();
std::string productName();
std::string identifier();
int& targetFrameRate();
void Quit();
// Headless runs log the address; the desktop front end hands it to the desktop.
void OpenURL(const std::string& url);
}  // namespace Application

}  // namespace engine
