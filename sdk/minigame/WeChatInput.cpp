/*
 * Registers a component type with the engine, its reflection listing no fields.
 */
#include "sdk/minigame/WeChatInput.h"

#include "engine/core/Reflect.h"

namespace VeskoSDK {

VESKO_REGISTER(WeChatInput);

void WeChatInput::Reflect(engine::TypeBuilder<WeChatInput>&) {}

}  // namespace VeskoSDK
