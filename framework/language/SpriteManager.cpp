/*
 * Loads sprite atlases and indexes their sprites by name. Both load calls go through Register,
 * which fills atlasDic (path to atlas) and spriteDic (name to sprite) together; GetSprite reads
 * only the second. Unload takes an atlas's names out again, so a name has to be unique across all
 * registered atlases.
 */
#include "framework/language/SpriteManager.h"

#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteAtlas.h"
#include "framework/utility/UtilityDebug.h"

namespace VeskoFramework {

namespace {
// Removes "(Clone)" wherever it stands and however often: "coin(Clone)(Clone)" becomes "coin".
std::string StripClone(std::string name) {
    static const std::string kClone = "(Clone)";
    for (auto at = name.find(kClone); at != std::string::npos; at = name.find(kClone))
        name.erase(at, kClone.size());
    return name;
}
}  // namespace

ISpriteManager& SpriteManager::Instance() {
    return engine::Runtime::Current().Singleton<SpriteManager>();
}

SpriteManager::SpriteManager() {
    Utility::Debug::LogFM("SpriteManager init");
}

std::shared_ptr<engine::SpriteAtlas> SpriteManager::Register(const std::string& path, bool required) {
    // A path already registered returns the stored atlas; loading it again would make its sprites
    // clash with their own names.
    if (auto it = atlasDic.find(path); it != atlasDic.end()) return it->second;
    std::shared_ptr<engine::SpriteAtlas> atlas = engine::Resources::Load<engine::SpriteAtlas>(path);
    if (!atlas) {
        // A missing atlas is a warning and null for LoadAssecBundleAtlas, but an exception for
        // LoadResourceAtlas.
        if (!required) {
            engine::Debug::LogWarning("this atlas not exit:" + path);
            return nullptr;
        }
        throw engine::ResourceError("SpriteManager.LoadResourceAtlas: no atlas " + path);
    }
    std::vector<std::shared_ptr<engine::Sprite>> sprites = atlas->GetSprites();
    // Checked before anything is registered, so that a refused atlas leaves the registry as it was.
    std::map<std::string, std::shared_ptr<engine::Sprite>> added;
    for (auto& sprite : sprites) {
        sprite->name = StripClone(sprite->name);
        // spriteDic catches a clash with an earlier atlas, `added` one inside this atlas, such as
        // "a" beside "a(Clone)".
        if (spriteDic.count(sprite->name) || added.count(sprite->name))
            throw std::runtime_error("same sprite name " + sprite->name);
        added.emplace(sprite->name, sprite);
    }
    // merge would leave duplicate keys behind in `added`; the check above rules them out, so every
    // sprite moves over.
    spriteDic.merge(added);
    atlasDic.emplace(path, atlas);
    return atlas;
}

std::shared_ptr<engine::SpriteAtlas> SpriteManager::LoadResourceAtlas(const std::string& _path) {
    return Register(_path, true);
}

void SpriteManager::LoadAssecBundleAtlas(const std::string& _path) {
    Register(_path, false);
}

std::shared_ptr<engine::Sprite> SpriteManager::GetSprite(const std::string& _spriteName) const {
    auto it = spriteDic.find(_spriteName);
    return it == spriteDic.end() ? nullptr : it->second;
}

void SpriteManager::Unload(const std::string& _path) {
    auto it = atlasDic.find(_path);
    if (it == atlasDic.end()) return;
    // Strips the name again so that it matches the key Register stored. The names come from the
    // atlas, so this runs before its entry is erased.
    for (auto& sprite : it->second->GetSprites()) spriteDic.erase(StripClone(sprite->name));
    atlasDic.erase(it);
}

void SpriteManager::UnloadAll() {
    atlasDic.clear();
    spriteDic.clear();
}

void SpriteManager::LogAtlas() const {
    Utility::Debug::LogFM("Start+++++AtlasUseInfo+++++");
    if (atlasDic.empty()) Utility::Debug::LogFM("Not use any atlas");
    for (auto& [path, atlas] : atlasDic) Utility::Debug::LogFM(path);
    Utility::Debug::LogFM("End+++++AtlasUseInfo+++++");
}

void SpriteManager::LogSprite() const {
    Utility::Debug::LogFM("Start+++++SpriteUseInfo+++++");
    if (spriteDic.empty()) Utility::Debug::LogFM("Not use any atlas");
    for (auto& [name, sprite] : spriteDic) Utility::Debug::LogFM(name);
    Utility::Debug::LogFM("End+++++SpriteUseInfo+++++");
}

}  // namespace VeskoFramework
