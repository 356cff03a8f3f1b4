/*
 * Loads and serves texts and pictures for one of two languages. SetLanguage empties the table,
 * refills it from the SDK's and the game's files and then tells the subscribers, who fetch their
 * texts and pictures again. Resource paths are built from the current language's name, so that is
 * set before any loading.
 */
#include "framework/language/LanguageManager.h"

#include <stdexcept>

#include "engine/core/JsonReader.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/graphics/Sprite.h"
#include "framework/bootstrap/FrameworkConfig.h"
#include "framework/utility/UtilityDebug.h"

namespace VeskoFramework {

namespace {
bool IsChinese(engine::SystemLanguage l) {
    return l == engine::SystemLanguage::Chinese || l == engine::SystemLanguage::ChineseSimplified ||
           l == engine::SystemLanguage::ChineseTraditional;
}
}  // namespace

LanguageManager& LanguageManager::Instance() {
    return engine::Runtime::Current().Singleton<LanguageManager>();
}

LanguageManager::LanguageManager() {
    // Runs the full change during construction, when ChangeLanguageAction has no subscribers yet.
    SetLanguage(engine::Application::systemLanguage());
}

std::string LanguageManager::LanguageName(engine::SystemLanguage language) {
    return IsChinese(language) ? "ChineseSimplified" : "English";
}

void LanguageManager::SetLanguage(engine::SystemLanguage language) {
    // Without this, reloading would meet the old keys and throw on the first one present in both
    // languages.
    _languagesText.clear();
    _curLanguage =
        IsChinese(language) ? engine::SystemLanguage::ChineseSimplified : engine::SystemLanguage::English;
    LoadSDKLanguageText();
    LoadGameLanguageText();
    // Comes last so that subscribers already see the complete new table.
    ChangeLanguageAction.Invoke();
}

void LanguageManager::LoadSDKLanguageText() {
    LoadLanguageText("SDKLanguage/" + LanguageName(_curLanguage));
}

void LanguageManager::LoadGameLanguageText() {
    // The name is appended directly, so the configured path must bring its own trailing separator.
    LoadLanguageText(FrameworkConfig::GameLanguageTextPath() + LanguageName(_curLanguage));
}

void LanguageManager::LoadLanguageText(const std::string& path) {
    std::shared_ptr<engine::TextAsset> asset;
    try {
        asset = engine::Resources::Load<engine::TextAsset>(path);
    } catch (const engine::ResourceError&) {
        asset = nullptr;  // there but unreadable: as good as missing
    }
    // Starts as null and stays so for a missing or empty file; a file holding just `null` ends in
    // the same branch.
    nlohmann::ordered_json doc;
    if (asset && !asset->text().empty()) doc = engine::JsonReader::ParseOrdered(asset->text(), path);
    if (doc.is_null()) {
        Utility::Debug::LogSDK("LanguageManager.LoadLanguageText.error path = " + path);
        return;
    }
    if (!doc.is_object()) throw engine::JsonReadError(path + ": a language file is an object of texts");
    // All values are checked before the first is added, so a file with a wrong value adds nothing.
    for (auto& [key, value] : doc.items())
        if (!value.is_string())
            throw engine::JsonReadError(path + ": the text of \"" + key + "\" is not a string");
    for (auto& [key, value] : doc.items()) {
        // `emplace` does not overwrite, so a key already in the table is detected here. Loading
        // the same non-empty file twice without clearing also throws.
        if (!_languagesText.emplace(key, value.get<std::string>()).second)
            throw std::runtime_error(path + ": the key \"" + key + "\" is already in another language file");
    }
}

std::string LanguageManager::GetText(const std::string& key) const {
    auto it = _languagesText.find(key);
    if (it != _languagesText.end()) return it->second;
    Utility::Debug::LogSDK("LanguageManager.GetText.error not exit key " + key);
    // Returning the key keeps something visible on screen and shows which text is absent.
    return key;
}

std::shared_ptr<engine::Sprite> LanguageManager::GetSprite(const std::string& key, bool sdk) const {
    std::string name = LanguageName(_curLanguage);
    // For key "logo" in English with `sdk` true the path is "SDKTextures/Language/English/logo".
    std::string path = sdk ? "SDKTextures/Language/" + name + "/" + key
                           : FrameworkConfig::GameLanguageImagePath() + name + "/" + key;
    std::shared_ptr<engine::Sprite> sprite;
    try {
        sprite = engine::Resources::Load<engine::Sprite>(path);
    } catch (const engine::ResourceError&) {
        sprite = nullptr;  // a damaged picture shows as a missing one
    }
    if (!sprite) {
        Utility::Debug::LogSDK("LanguageManager.GetSprite.error path = " + path);
        return nullptr;
    }
    // A copy, so that a caller's changes to its sprite do not reach the loaded one.
    return sprite->Clone();
}

}  // namespace VeskoFramework
