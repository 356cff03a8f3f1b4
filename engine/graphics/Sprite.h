#pragma once
// A rectangle of a texture as a picture of its own: what images show. Carries a pivot,
// a nine-slice border and its pixel density.

#include <memory>
#include <string>

#include "engine/core/MathTypes.h"
#include "engine/graphics/Texture2D.h"

namespace engine {

class Sprite {
public:
    // `rect` in texture pixels from the lower left; `pivot` normalised over the rect;
    // `border` left, bottom, right, top in pixels. Throws std::invalid_argument when the
    // rect leaves the texture.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, Rect rect,
                                          Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100,
                                          Vector4 border = {});
    // The whole texture.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture);

    std::string name;

    const std::shared_ptr<Texture2D>& texture() const { return texture_; }
    Rect rect() const { return rect_; }
    // Pixels from the rect's lower left corner.
    Vector2 pivot() const { return pivot_; }
    Vector4 border() const { return border_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    // The rect in texture coordinates (0..1).
    Rect uvRect() const;

    // A separate sprite with the same picture (what instantiating a sprite gives).
    std::shared_ptr<Sprite> Clone() const { return std::make_shared<Sprite>(*this); }

private:
    std::shared_ptr<Texture2D> texture_;
    Rect rect_;
    Vector2 pivot_;
    Vector4 border_;
    float pixelsPerUnit_ = 100;
};

}  // namespace engine
