#pragma once
// One projectile of the battle (tag "bullets", a rigid body and a collider): names the
// damage class the boss reads and plays its launch sound each time it becomes active.

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class Projectile : public engine::Behaviour {
    VESKO_TYPE(Projectile, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<Projectile>& t);

    // "small", "big" or "spike".
    std::string projectileName;
    // 1 plays Bulitt1, 2 plays Bulitt2, anything else is silent.
    int audioClipIndex = 0;
    engine::Ref<engine::AudioSource> audioSource;

    void OnEnable() override;
};
