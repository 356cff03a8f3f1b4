/*
 * Declares a registry that loads sprite atlases by path and hands out their sprites by name. Two
 * maps hold its state and change together: loading fills both, unloading empties them, and the
 * lookup, counts and logs only read them.
 */
#pragma once
// The framework's sprite registry (see ISpriteManager).

#include <map>
#include <memory>
#include <string>

#include "framework/language/ISpriteManager.h"

namespace VeskoFramework {

class SpriteManager : public ISpriteManager {
public:
    // Created on first use (by the framework's start-up): logs "SpriteManager init".
    static ISpriteManager& Instance();
    SpriteManager();

    std::shared_ptr<engine::SpriteAtlas> LoadResourceAtlas(const std::string& _path) override;
    void LoadAssecBundleAtlas(const std::string& _path) override;
    std::shared_ptr<engine::Sprite> GetSprite(const std::string& _spriteName) const override;
    void Unload(const std::string& _path) override;
    void UnloadAll() override;
    int GetAtlasCount() const override { return static_cast<int>(atlasDic.size()); }
    int GetSpriteCount() const override { return static_cast<int>(spriteDic.size()); }
    void LogAtlas() const override;
    void LogSprite() const override;

private:
    // Shared body of both load calls; `required` decides whether a missing atlas throws.
    std::shared_ptr<engine::SpriteAtlas> Register(const std::string& path, bool required);

    std::map<std::string, std::shared_ptr<engine::SpriteAtlas>> atlasDic;
    // Keyed without "(Clone)". Shared ownership lets a sprite that a caller still holds outlive
    // Unload.
    std::map<std::string, std::shared_ptr<engine::Sprite>> spriteDic;
};

}  // namespace VeskoFramework
