#pragma once
// The interface language, chosen once from the device language (any Chinese: Simplified
// Chinese; anything else: English), and the texts and pictures of that language by key.
// Texts come from two JSON files, the SDK's ("SDKLanguage/<name>") and the game's
// (FrameworkConfig::GameLanguageTextPath + name), merged into one table whose keys must
// be unique across both.

#include <map>
#include <memory>
#include <string>

#include "engine/core/Application.h"
#include "framework/bootstrap/MulticastDelegate.h"

namespace engine {
class Sprite;
}

namespace VeskoFramework {

class LanguageManager {
public:
    // Created on first use (by the framework's start-up), in the device language.
    static LanguageManager& Instance();
    LanguageManager();

    // The name of a language in resource paths: "ChineseSimplified" for any Chinese,
    // else "English".
    static std::string LanguageName(engine::SystemLanguage language);

    // Called after every language change.
    MulticastDelegate<> ChangeLanguageAction;

    // ChineseSimplified or English.
    engine::SystemLanguage CurLanguage() const { return _curLanguage; }
    // Maps the language as above, reloads every text, then calls ChangeLanguageAction.
    // A key that both files hold throws std::runtime_error naming it.
    void SetLanguage(engine::SystemLanguage language);
    // The text of the key; the key itself (logged) when there is none.
    std::string GetText(const std::string& key) const;
    // A new copy of the key's picture, from the SDK's folder when `sdk` is true, else
    // the game's; null (logged) when there is none.
    std::shared_ptr<engine::Sprite> GetSprite(const std::string& key, bool sdk) const;
    void LoadSDKLanguageText();
    void LoadGameLanguageText();
    // Adds the texts of the JSON file at the resource path; a missing or empty file is
    // logged. A file that is not an object of strings throws.
    void LoadLanguageText(const std::string& path);

    bool HasText(const std::string& key) const { return _languagesText.count(key) > 0; }

private:
    engine::SystemLanguage _curLanguage = engine::SystemLanguage::English;
    std::map<std::string, std::string> _languagesText;
};

}  // namespace VeskoFramework
