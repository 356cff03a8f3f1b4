#include "engine/graphics/GraphicsResources.h"

#include <filesystem>

#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/core/RuntimeInitialize.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteAtlas.h"
#include "engine/graphics/Texture2D.h"

namespace engine {

// Every runtime can load pictures and fonts from the start, before any scene names one.
VESKO_RUNTIME_INITIALIZE(RuntimeInitializeLoadType::BeforeSplashScreen, [] { GraphicsResources::Install(); });

namespace {
// Only PNG and JPEG decode; a .bmp or .tga is still found, so that it fails naming the
// format instead of passing for a missing resource.
const std::vector<std::string> kImageExts = {".png", ".jpg", ".jpeg", ".bmp", ".tga"};
const std::vector<std::string> kFontExts = {".ttf", ".otf", ".ttc"};
}  // namespace

GraphicsResources::GraphicsResources() {
    ResourceStore& store = Runtime::Current().resources();
    store.RegisterLoader<Texture2D>(kImageExts,
                                    [](const std::filesystem::path& file, const std::string& path) {
                                        auto tex = Texture2D::FromFile(file.string());
                                        tex->name = std::filesystem::path(path).filename().string();
                                        return tex;
                                    });
    // A sprite is a whole picture; a "<path>.sprite.json" beside it may give its rect,
    // pivot, border and pixel density as one entry of a sheet does.
    store.RegisterLoader<Sprite>(kImageExts, [&store](const std::filesystem::path&, const std::string& path) {
        // Takes the resource path rather than the file, so the Texture2D loader above decodes the
        // picture and sets the name used further down.
        auto tex = store.Load<Texture2D>(path);
        if (!tex) throw ResourceError("Sprite '" + path + "': its texture cannot be loaded");
        if (auto meta = store.Locate(path, {".sprite.json"})) {
            // The sidecar holds one bare sprite object, so it is wrapped as a one-entry sheet:
            // {"name": "a", "rect": [0, 0, 8, 8]} becomes {"sprites": [{...}]}. Parse still
            // requires both of those keys.
            std::string json = "{\"sprites\": [" + ReadFileBytes(*meta) + "]}";
            try {
                auto sheet = SpriteAtlas::Parse(json, path, [tex](const std::string&) { return tex; });
                // A blank sidecar gives an empty array, so at(0) throws and the catch below
                // reports it. GetSprites returns a copy whose name ends in "(Clone)", hence the
                // new name on the next line.
                auto sprite = sheet->GetSprites().at(0);
                sprite->name = tex->name;
                return sprite;
            } catch (const std::exception& e) {
                throw ResourceError("'" + meta->string() + "': " + e.what());
            }
        }
        return Sprite::Create(tex);
    });
    store.RegisterLoader<SpriteAtlas>({".atlas.json", ".spriteatlas.json"},
                                      [&store](const std::filesystem::path& file, const std::string& path) {
                                          try {
                                              auto atlas = SpriteAtlas::Parse(
                                                  ReadFileBytes(file), path, [&store](const std::string& p) {
                                                      return store.Load<Texture2D>(p);
                                                  });
                                              atlas->name = std::filesystem::path(path).filename().string();
                                              return atlas;
                                          } catch (const ResourceError&) {
                                              // A ResourceError from loading the texture passes
                                              // unchanged; the handler below adds the atlas file's
                                              // path to other errors.
                                              throw;
                                          } catch (const std::exception& e) {
                                              throw ResourceError("'" + file.string() + "': " + e.what());
                                          }
                                      });
    store.RegisterLoader<Font>(
        kFontExts, [](const std::filesystem::path& file, const std::string&) { return Font::Load(file); });
}

GraphicsResources& GraphicsResources::Install() {
    return Runtime::Current().Singleton<GraphicsResources>();
}

std::shared_ptr<Font> GraphicsResources::DefaultFont() {
    if (defaultFont_) return defaultFont_;
    ResourceStore& store = Runtime::Current().resources();
    if (store.Locate("Fonts/Default", kFontExts)) {
        // A damaged project font costs its look, not the labels: the system font stands in.
        try {
            // A null result or a ResourceError leaves defaultFont_ empty, which leads to the
            // system font below.
            defaultFont_ = store.Load<Font>("Fonts/Default");
        } catch (const ResourceError& e) {
            Runtime::Current().log().Error(std::string("Default font not loaded, using ") + kSystemFontPath +
                                           ": " + e.what());
        }
    }
    if (!defaultFont_) {
        std::error_code ec;
        // With the error_code overload, a path that cannot be examined counts as missing instead
        // of throwing a filesystem_error.
        if (!std::filesystem::is_regular_file(kSystemFontPath, ec))
            throw ResourceError(std::string("No font for labels: neither the resource Fonts/Default nor ") +
                                kSystemFontPath + " (package fonts-wqy-microhei) exists");
        // If this throws, defaultFont_ stays null and the next call searches again.
        defaultFont_ = Font::Load(kSystemFontPath);
    }
    return defaultFont_;
}

}  // namespace engine
