/*
 * Starts a runtime for a chosen device language, asks the language and sprite managers for texts
 * and pictures, and checks both the answers and the captured log. The Device helper owns the
 * runtime and its log capture, and must exist before a manager is used. Tests either read the
 * shipped resources, whose JSON is also parsed directly for comparison, or write a small resource
 * folder with just the files a case needs. Labels and images are real components, so they need a
 * frame to take up their first content and later follow the manager's language changes.
 */
#include "TestFiles.h"
#include "TestRuntime.h"
#include "UiResources.h"
// Localisation: the interface language from the device's, the shipped language files,
// missing files, keys and pictures, the localised labels and images, and the sprite
// registry of atlases.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/JsonReader.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteAtlas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/bootstrap/GI.h"
#include "framework/language/LanguageImage.h"
#include "framework/language/LanguageManager.h"
#include "framework/language/LanguageText.h"
#include "framework/language/SpriteManager.h"

using namespace VeskoFramework;
namespace fs = std::filesystem;

namespace {

// The bytes of a shipped picture, so that the tests' resource folders hold a real image. The
// source directory macro is joined to the path as a string literal.
std::string Picture() {
    return engine::ReadFileBytes(VESKO_SOURCE_DIR "/resources/Textures/UI/coin.png");
}

// One run of the engine with a given system language. Everything obtained from it, such as
// managers and components, is to be used while it lives.
struct Device {
    explicit Device(const std::string& language, fs::path resources = {}) {
        engine::RuntimeOptions o = vesko::test::QuietOptions();
        o.systemLanguage = language;
        // An empty path keeps the folder from the default options, which is how some tests reach
        // the shipped files.
        if (!resources.empty()) o.resourcesDir = resources;
        rt = std::make_unique<engine::Runtime>(o);
        capture = std::make_unique<engine::LogCapture>(rt->log());
    }
    ~Device() {
        // The capture hangs on the runtime's log and is therefore released before the runtime.
        capture.reset();
        rt.reset();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) rt->Step(1.0 / 60);
    }
    std::unique_ptr<engine::Runtime> rt;
    std::unique_ptr<engine::LogCapture> capture;
};

// Parses a shipped file without going through the manager, so that expected texts come from the
// file itself. The conversion throws if the file is not an object or one of its values is not a
// string.
std::map<std::string, std::string> TextsOf(const std::string& file) {
    return engine::JsonReader::Parse(engine::ReadFileBytes(VESKO_SOURCE_DIR "/resources/" + file), file)
        .get<std::map<std::string, std::string>>();
}

// Resources with small language files of the test's own, and pictures.
fs::path Texts(const std::string& prefix, std::map<std::string, std::string> files) {
    return vesko::test::UiResources(prefix, {}, files);
}

}  // namespace

// Covers both plain language names and locale names. Every Chinese variant must give Simplified
// Chinese, and languages that have no files must give English.
TEST(Language, TheDeviceLanguageChoosesSimplifiedChineseOrEnglish) {
    struct Case {
        const char* device;
        engine::SystemLanguage chosen;
    };
    const Case cases[] = {{"ChineseTraditional", engine::SystemLanguage::ChineseSimplified},
                          {"zh_TW.UTF-8", engine::SystemLanguage::ChineseSimplified},
                          {"Chinese", engine::SystemLanguage::ChineseSimplified},
                          {"zh_CN.UTF-8", engine::SystemLanguage::ChineseSimplified},
                          {"French", engine::SystemLanguage::English},
                          {"de_DE", engine::SystemLanguage::English},
                          {"English", engine::SystemLanguage::English}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        // Each case needs its own runtime, as the device language is an option set when the
        // runtime is made.
        Device run(c.device);
        LanguageManager& lang = GI::Language();
        EXPECT_EQ(lang.CurLanguage(), c.chosen);
        const std::string name = LanguageManager::LanguageName(c.chosen);
        // One key from the SDK's file and one from the game's file, which shows that a single
        // lookup covers both.
        EXPECT_EQ(lang.GetText("sdk_auth_suc"), TextsOf("SDKLanguage/" + name + ".json").at("sdk_auth_suc"));
        EXPECT_EQ(lang.GetText("game_video_fail"),
                  TextsOf("Language/" + name + ".json").at("game_video_fail"));
        EXPECT_FALSE(run.capture->Contains("LanguageManager.")) << "the shipped files load without a miss";
    }
}

// Comparing the key sets finds a key that is missing on either side, and the loops refuse empty
// translations.
TEST(Language, TheShippedFilesOfBothLanguagesHoldTheSameKeys) {
    for (const char* part : {"SDKLanguage/", "Language/"}) {
        auto zh = TextsOf(std::string(part) + "ChineseSimplified.json");
        auto en = TextsOf(std::string(part) + "English.json");
        std::set<std::string> zhKeys, enKeys;
        for (auto& [k, v] : zh) {
            zhKeys.insert(k);
            EXPECT_FALSE(v.empty()) << k;
        }
        for (auto& [k, v] : en) {
            enKeys.insert(k);
            EXPECT_FALSE(v.empty()) << k;
        }
        EXPECT_EQ(zhKeys, enKeys) << part;
    }
    // The keys the real-name panel shows.
    auto sdk = TextsOf("SDKLanguage/English.json");
    for (const char* key :
         {"sdk_auth_suc", "sdk_idcard_cant_null", "sdk_name_cant_null", "sdk_unknown_error"})
        EXPECT_TRUE(sdk.count(key)) << key;
    // The age texts are plain text, not JSON. Each must keep the marker ##AGE##, which a
    // translation could easily lose.
    for (const char* age : {"SDKLanguage/Age_English.txt", "SDKLanguage/Age_ChineseSimplified.txt"})
        EXPECT_NE(engine::ReadFileBytes(VESKO_SOURCE_DIR "/resources/" + std::string(age)).find("##AGE##"),
                  std::string::npos)
            << age;
}

TEST(Language, MissingFilesAndKeysDegradeToTheKeyAndAreLogged) {
    // The game's folder has a Chinese file but no English one, so on an English device exactly one
    // file is missing.
    Device run("English", Texts("lang-missing", {{"SDKLanguage/English.json", R"({"sdk_ok": "OK"})"},
                                                 {"Language/ChineseSimplified.json", R"({"game_x": "x"})"}}));
    LanguageManager& lang = LanguageManager::Instance();
    EXPECT_EQ(lang.GetText("sdk_ok"), "OK");
    EXPECT_EQ(run.capture->Count("VKSDK.LanguageManager.LoadLanguageText.error path = Language/English"), 1);
    // The first count ties the error to its path, and this one shows that no other file was
    // reported.
    EXPECT_EQ(run.capture->Count("LanguageManager.LoadLanguageText.error"), 1);
    // An unknown key comes back as its own text, so a label would show the key instead of nothing.
    EXPECT_EQ(lang.GetText("nowhere_key"), "nowhere_key");
    EXPECT_TRUE(run.capture->Contains("VKSDK.LanguageManager.GetText.error not exit key nowhere_key"));
}

// The four cases are a key already present in the SDK's file, a value that is not text, an array
// at the top, and JSON that breaks off. Unlike a missing file, these must throw, and the message
// must name the key or the file at fault.
TEST(Language, BadFilesAreErrors) {
    struct Case {
        const char* game;
        const char* fragment;
    };
    const Case cases[] = {{R"({"sdk_ok": "again"})", "sdk_ok"},
                          {R"({"game_n": 3})", "game_n"},
                          {R"(["not", "an", "object"])", "object"},
                          {R"({"game_a": )", "Language/English"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.game);
        Device run("English", Texts("lang-bad", {{"SDKLanguage/English.json", R"({"sdk_ok": "OK"})"},
                                                 {"Language/English.json", c.game}}));
        try {
            // This first access in the run loads the files, so the exception has to come from
            // here.
            LanguageManager::Instance();
            FAIL() << "no error";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
        }
    }
}

// The flag chooses the folder: true reads from SDKTextures and false from Textures, each below the
// language's name. Every picture here exists in just one of them, so a mix-up would be noticed.
TEST(Language, PicturesComeFromTheLanguagesFolderAsNewCopies) {
    Device run("English", Texts("lang-pictures", {{"SDKTextures/Language/English/age12.png", Picture()},
                                                  {"Textures/Language/English/logo.png", Picture()}}));
    LanguageManager& lang = LanguageManager::Instance();
    auto a = lang.GetSprite("age12", true);
    auto b = lang.GetSprite("age12", true);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, b) << "each caller gets its own copy";
    EXPECT_EQ(lang.GetSprite("age12", false), nullptr) << "not in the game's folder";
    EXPECT_TRUE(run.capture->Contains(
        "VKSDK.LanguageManager.GetSprite.error path = Textures/Language/English/age12"));
    EXPECT_NE(lang.GetSprite("logo", false), nullptr);
}

TEST(Language, LocalisedLabelsAndImagesFollowTheLanguage) {
    Device run("English",
               Texts("lang-labels", {{"SDKLanguage/English.json", R"({"sdk_ok": "OK"})"},
                                     {"SDKLanguage/ChineseSimplified.json", R"({"sdk_ok": "确定"})"},
                                     {"Textures/Language/English/logo.png", Picture()}}));
    LanguageManager& lang = LanguageManager::Instance();
    // The key is set after the component is added and before the next frame. The label picks up
    // its text during that frame, so callers run one before they look.
    auto label = [](const std::string& key) {
        engine::GameObject* go = engine::GameObject::Create("Label");
        engine::Text* text = go->AddComponent<engine::Text>();
        go->AddComponent<LanguageText>()->_key = key;
        return text;
    };
    engine::Text* early = label("sdk_ok");
    engine::Text* gone = label("sdk_ok");
    run.Frames(1);
    EXPECT_EQ(early->text, "OK");
    const int listeners = lang.ChangeLanguageAction.Count();
    // Destroyed at once, without a frame in between, so the listener count must already be lower
    // on the next line.
    engine::DestroyImmediate(gone->gameObject());
    EXPECT_EQ(lang.ChangeLanguageAction.Count(), listeners - 1) << "a destroyed label is not called";

    // Traditional Chinese is served from the Simplified file here too. The existing label changes
    // inside this call, as no frame runs before the check.
    lang.SetLanguage(engine::SystemLanguage::ChineseTraditional);
    EXPECT_EQ(early->text, "确定");
    engine::Text* late = label("sdk_ok");
    run.Frames(1);
    EXPECT_EQ(late->text, "确定") << "a label made after the change starts in the new language";

    // An image whose picture is missing keeps the one it had; one that exists is shown at its size.
    engine::GameObject* go = engine::GameObject::Create("Logo");
    engine::Image* image = go->AddComponent<engine::Image>();
    auto old = std::make_shared<engine::Sprite>();
    image->sprite = old;
    // The language is Chinese at this point and the logo exists only in the English folder, so the
    // image keeps its old sprite until the switch back below.
    go->AddComponent<LanguageImage>()->_key = "logo";
    run.Frames(1);
    EXPECT_EQ(image->sprite, old);
    EXPECT_TRUE(run.capture->Contains("VKSDK.LanguageImage.SetData.error sp = null"));
    lang.SetLanguage(engine::SystemLanguage::English);
    ASSERT_NE(image->sprite, old);
    EXPECT_FLOAT_EQ(image->rectTransform()->rect().width, image->sprite->rect().width);
}

// Sprite names are unique across all loaded atlases. "coin" is in both sheets, so the second can
// be loaded only after the first is gone.
TEST(Language, AtlasesRegisterTheirSpritesByNameOnce) {
    // Builds atlas JSON with two 8 x 8 sprites on the shared sheet, at (0, 0) and (8, 8). The raw
    // string is interrupted wherever a name goes in.
    auto sheet = [](const std::string& a, const std::string& b) {
        return R"({"texture": "Atlases/sheet", "sprites": [{"name": ")" + a + R"(", "rect": [0, 0, 8, 8]},
                   {"name": ")" +
               b + R"(", "rect": [8, 8, 8, 8]}]})";
    };
    Device run("English", Texts("lang-atlas", {{"Atlases/sheet.png", Picture()},
                                               {"Atlases/One.atlas.json", sheet("coin", "star")},
                                               {"Atlases/Two.atlas.json", sheet("heart", "coin")}}));
    ISpriteManager& sprites = GI::Sprite();
    auto one = sprites.LoadResourceAtlas("Atlases/One");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(sprites.LoadResourceAtlas("Atlases/One"), one) << "the registered atlas, no duplicate error";
    EXPECT_EQ(sprites.GetSpriteCount(), 2);
    ASSERT_NE(sprites.GetSprite("coin"), nullptr);
    EXPECT_EQ(sprites.GetSprite("coin")->name, "coin");
    try {
        // "heart" comes before the clashing "coin", so this also shows that a refused atlas leaves
        // none of its earlier sprites behind.
        sprites.LoadResourceAtlas("Atlases/Two");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "same sprite name coin");
    }
    EXPECT_EQ(sprites.GetAtlasCount(), 1);
    EXPECT_EQ(sprites.GetSprite("heart"), nullptr) << "a refused atlas registers nothing";
    // A missing atlas is logged and does not throw, unlike a name clash.
    sprites.LoadAssecBundleAtlas("Atlases/Nowhere");
    EXPECT_TRUE(run.capture->Contains("this atlas not exit:Atlases/Nowhere"));
    // Unloading frees the names, which is why the atlas refused above loads now.
    sprites.Unload("Atlases/One");
    EXPECT_EQ(sprites.GetSpriteCount(), 0);
    sprites.LoadResourceAtlas("Atlases/Two");
    EXPECT_EQ(sprites.GetSpriteCount(), 2);
    sprites.LogAtlas();
    EXPECT_TRUE(run.capture->Contains("VKFM.Atlases/Two"));
    sprites.UnloadAll();
    sprites.LogSprite();
    EXPECT_TRUE(run.capture->Contains("VKFM.Not use any atlas"));
}
