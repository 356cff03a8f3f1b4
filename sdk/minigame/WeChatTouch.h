#pragma once
// The WeChat host's touch relay: outside a WeChat build the engine's own input serves, and
// the component does nothing.

#include "engine/core/Behaviour.h"

namespace VeskoSDK {

class WeChatTouch : public engine::Behaviour {
    VESKO_TYPE(WeChatTouch, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<WeChatTouch>& t);
};

}  // namespace VeskoSDK
