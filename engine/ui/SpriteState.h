#pragma once
// The sprites a selectable control with sprite-swap transition shows in each state;
// the image's own sprite stands for the normal state.

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"
#include "engine/graphics/Sprite.h"

namespace engine {

struct SpriteState {
    VESKO_RECORD(SpriteState)
    static void Reflect(TypeBuilder<SpriteState>& t);

    std::shared_ptr<Sprite> highlightedSprite;
    std::shared_ptr<Sprite> pressedSprite;
    std::shared_ptr<Sprite> selectedSprite;
    std::shared_ptr<Sprite> disabledSprite;
};

}  // namespace engine
