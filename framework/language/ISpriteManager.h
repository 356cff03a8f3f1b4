#pragma once
// A registry of sprites taken from sprite atlases, looked up by sprite name.

#include <memory>
#include <string>

namespace engine {
class Sprite;
class SpriteAtlas;
}  // namespace engine

namespace VeskoFramework {

class ISpriteManager {
public:
    virtual ~ISpriteManager() = default;
    // The atlas at the resource path, registered with its sprites on first request.
    // A sprite name another registered atlas holds throws "same sprite name " + name.
    virtual std::shared_ptr<engine::SpriteAtlas> LoadResourceAtlas(const std::string& _path) = 0;
    // The same registration; a missing atlas is a warning.
    virtual void LoadAssecBundleAtlas(const std::string& _path) = 0;
    // Null when no registered atlas has it.
    virtual std::shared_ptr<engine::Sprite> GetSprite(const std::string& _spriteName) const = 0;
    virtual void Unload(const std::string& _path) = 0;
    virtual void UnloadAll() = 0;
    virtual int GetAtlasCount() const = 0;
    virtual int GetSpriteCount() const = 0;
    virtual void LogAtlas() const = 0;
    virtual void LogSprite() const = 0;
};

}  // namespace VeskoFramework
