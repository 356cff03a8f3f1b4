#pragma once
// The WeChat host's keyboard for text input: outside a WeChat build the engine's input
// fields serve, and the component does nothing.

#include "engine/core/Behaviour.h"

namespace VeskoSDK {

class WeChatInput : public engine::Behaviour {
    VESKO_TYPE(WeChatInput, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<WeChatInput>& t);
};

}  // namespace VeskoSDK
