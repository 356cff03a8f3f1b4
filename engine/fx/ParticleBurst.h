#pragma once
// A burst of a particle system: `count` particles at `time` seconds into each cycle,
// repeated `cycles` times `interval` seconds apart.

#include "engine/core/TypeInfo.h"

namespace engine {

struct ParticleBurst {
    VESKO_RECORD(ParticleBurst)
    float time = 0;
    int count = 30;
    int cycles = 1;
    float interval = 0.01f;

    static void Reflect(TypeBuilder<ParticleBurst>& t);
};

}  // namespace engine
