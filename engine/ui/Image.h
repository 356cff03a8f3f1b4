#pragma once
// A sprite (or a plain colour) filling a UI rectangle: drawn whole, nine-sliced by the
// sprite's border, repeated as tiles of the sprite's size (inside its border, when it has
// one), or filled in part along an axis or around a centre.

#include <memory>
#include <vector>

#include "engine/core/EnumNames.h"
#include "engine/graphics/Sprite.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIVertex.h"

namespace engine {

class Image : public Graphic {
    VESKO_TYPE(Image, Graphic)
public:
    enum class Type { Simple, Sliced, Tiled, Filled };
    VESKO_NESTED_ENUM(Type, Simple, Sliced, Tiled, Filled)
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
    VESKO_NESTED_ENUM(FillMethod, Horizontal, Vertical, Radial90, Radial180, Radial360)
    // fillOrigin values per fill method.
    enum class OriginHorizontal { Left, Right };
    enum class OriginVertical { Bottom, Top };
    enum class Origin90 { BottomLeft, TopLeft, TopRight, BottomRight };
    enum class Origin180 { Bottom, Left, Top, Right };
    enum class Origin360 { Bottom, Right, Top, Left };

    static void Reflect(TypeBuilder<Image>& t);

    std::shared_ptr<Sprite> sprite;
    // Shown instead of `sprite` while set (what sprite-swap transitions use).
    std::shared_ptr<Sprite> overrideSprite;
    const std::shared_ptr<Sprite>& activeSprite() const { return overrideSprite ? overrideSprite : sprite; }
    Type type = Type::Simple;
    bool preserveAspect = false;
    bool fillCenter = true;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    bool fillClockwise = true;
    float pixelsPerUnitMultiplier = 1;

    float fillAmount() const { return fillAmount_; }
    // Clamped to 0…1.
    void SetFillAmount(float value);

    // Canvas units per sprite pixel.
    float pixelsPerUnit() const;
    void SetNativeSize() override;
    float preferredWidth() const override;
    float preferredHeight() const override;

    // The part of the rectangle the picture covers (preserveAspect applied).
    Rect GetDrawingRect() const;
    // The triangles to draw, in local space, three vertices each.
    void GenerateMesh(std::vector<UIVertex>& triangles) const;

private:
    float fillAmount_ = 1;
};

}  // namespace engine
