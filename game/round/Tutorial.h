#pragma once
// The first-touch hint: the first press of the finger records "FirstPlay" and removes
// the hint for good from this visit of the scene.

#include "engine/core/Behaviour.h"

class Tutorial : public engine::Behaviour {
    VESKO_TYPE(Tutorial, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<Tutorial>& t);

    void Update() override;
};
