/*
 * Exposes the four state sprites by name to reflection; a control's transition picks among them by
 * its state.
 */
#include "engine/ui/SpriteState.h"
#include "engine/core/Reflect.h"

namespace engine {

void SpriteState::Reflect(TypeBuilder<SpriteState>& t) {
    t.Field("highlightedSprite", &SpriteState::highlightedSprite)
        .Field("pressedSprite", &SpriteState::pressedSprite)
        .Field("selectedSprite", &SpriteState::selectedSprite)
        .Field("disabledSprite", &SpriteState::disabledSprite);
}

}  // namespace engine
