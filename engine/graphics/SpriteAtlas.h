#pragma once
// Named sprites cut from one texture (a sprite sheet). Stored as JSON next to its
// picture:
//   {"texture": "UI/Icons", "pixelsPerUnit": 100,
//    "sprites": [{"name": "coin", "rect": [0, 0, 64, 64], "pivot": [0.5, 0.5], "border": [0, 0, 0, 0]}]}
// "texture" is a resource path (default: the sheet's own path); rects are in texture
// pixels from the lower left; pivot and border are optional.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/Sprite.h"

namespace engine {

class SpriteAtlas {
public:
    std::string name;

    int spriteCount() const { return static_cast<int>(sprites_.size()); }
    // A copy of the named sprite, called "<name>(Clone)" as copies are; null when the
    // atlas has no sprite of that name.
    std::shared_ptr<Sprite> GetSprite(const std::string& spriteName) const;
    // Copies of every sprite, in the sheet's order.
    std::vector<std::shared_ptr<Sprite>> GetSprites() const;
    bool CanBindTo(const Sprite* sprite) const;

    void Add(std::shared_ptr<Sprite> sprite);

    // Parses a sheet; `loadTexture` finds the texture of a resource path. Throws
    // std::runtime_error naming what is wrong.
    static std::shared_ptr<SpriteAtlas> Parse(
        const std::string& json, const std::string& ownPath,
        const std::function<std::shared_ptr<Texture2D>(const std::string&)>& loadTexture);

private:
    std::vector<std::shared_ptr<Sprite>> sprites_;
    std::map<std::string, size_t> byName_;
};

}  // namespace engine
