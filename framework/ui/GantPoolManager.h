#pragma once
// The component on the pools' root object: it keeps the root across scene loads.

#include "engine/core/Behaviour.h"

namespace VeskoFramework {

class GantPoolManager : public engine::Behaviour {
    VESKO_TYPE(GantPoolManager, engine::Behaviour)
public:
    void Awake() override;
};

}  // namespace VeskoFramework
