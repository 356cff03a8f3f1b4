/*
 * Checks a rectangle against its texture and makes a sprite that shares that texture. The
 * whole-texture Create goes through the full one, and uvRect scales the stored pixel rect by the
 * texture's size at the time of the call.
 */
#include "engine/graphics/Sprite.h"

#include <stdexcept>

namespace engine {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot,
                                       float pixelsPerUnit, Vector4 border) {
    if (!texture) throw std::invalid_argument("Sprite.Create: no texture");
    // The upper edges get a tolerance of 0.001 pixel for float rounding: on a 64 pixel wide
    // texture an edge at 64.0005 passes and one at 64.01 does not. An empty rect is allowed.
    if (rect.width < 0 || rect.height < 0 || rect.x < 0 || rect.y < 0 ||
        rect.xMax() > texture->width() + 1e-3f || rect.yMax() > texture->height() + 1e-3f)
        throw std::invalid_argument(
            "Sprite.Create: rect (" + std::to_string(rect.x) + ", " + std::to_string(rect.y) + ", " +
            std::to_string(rect.width) + ", " + std::to_string(rect.height) + ") is outside the " +
            std::to_string(texture->width()) + "x" + std::to_string(texture->height()) + " texture");
    if (pixelsPerUnit <= 0) throw std::invalid_argument("Sprite.Create: pixelsPerUnit must be positive");
    auto s = std::make_shared<Sprite>();
    s->name = texture->name;
    s->texture_ = std::move(texture);
    s->rect_ = rect;
    // A pivot of (0.5, 0.5) on a 64x32 rect is stored as (32, 16).
    s->pivot_ = {pivot.x * rect.width, pivot.y * rect.height};
    s->pixelsPerUnit_ = pixelsPerUnit;
    s->border_ = border;
    return s;
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture) {
    if (!texture) throw std::invalid_argument("Sprite.Create: no texture");
    Rect r{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    return Create(std::move(texture), r);
}

Rect Sprite::uvRect() const {
    if (!texture_ || texture_->width() == 0 || texture_->height() == 0) return {0, 0, 1, 1};
    float w = static_cast<float>(texture_->width()), h = static_cast<float>(texture_->height());
    // A 64x64 rect at (64, 0) in a 256x128 texture gives (0.25, 0, 0.25, 0.5).
    return {rect_.x / w, rect_.y / h, rect_.width / w, rect_.height / h};
}

}  // namespace engine
