#pragma once
// The trigger zone over the player's hole: an item that enters takes the falling layer
// (which passes through the ground) and falls faster; one that leaves goes back.

#include <string>

#include "engine/core/Behaviour.h"

class LayerSwitch : public engine::Behaviour {
    VESKO_TYPE(LayerSwitch, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<LayerSwitch>& t);

    std::string BeginLayer;
    std::string EndLayer;

    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;

private:
    void Switch(engine::Collider* other, const std::string& layer, bool falling);
};
