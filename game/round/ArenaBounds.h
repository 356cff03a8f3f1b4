#pragma once
// The square arena a level is played in, centred on its object: the fence around it is
// drawn by the level, and the player's hole is kept inside it whatever the drag says.

#include "engine/core/Behaviour.h"
#include "engine/core/MathTypes.h"

class ArenaBounds : public engine::Behaviour {
    VESKO_TYPE(ArenaBounds, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<ArenaBounds>& t);

    // Half the side of the square, from its centre to the inner face of the fence.
    float halfExtent = 10;

    // The arena of the level being played; null between levels.
    static ArenaBounds* current();

    // `p` moved back inside, at least `margin` from the fence.
    engine::Vector3 Clamp(engine::Vector3 p, float margin) const;

    void Awake() override;
    void OnDestroy() override;
};
