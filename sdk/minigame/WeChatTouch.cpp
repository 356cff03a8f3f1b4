/*
 * Registers a component type with the engine, its reflection listing no fields.
 */
#include "sdk/minigame/WeChatTouch.h"

#include "engine/core/Reflect.h"

namespace VeskoSDK {

VESKO_REGISTER(WeChatTouch);

void WeChatTouch::Reflect(engine::TypeBuilder<WeChatTouch>&) {}

}  // namespace VeskoSDK
