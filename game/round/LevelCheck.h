#pragma once
// A shortcut for testing the battle: five seconds after its first frame it loads "Attack".

#include "engine/core/Behaviour.h"
#include "engine/core/Routine.h"

class LevelCheck : public engine::Behaviour {
    VESKO_TYPE(LevelCheck, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<LevelCheck>& t);

    void Start() override;

private:
    engine::Routine JumpLater();
};
