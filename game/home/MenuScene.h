#pragma once
// The title screen ("Menu" scene): the game's name over a soft backdrop, a way into the
// level and a way into the character shop.

#include "engine/core/Behaviour.h"

class MenuScene : public engine::Behaviour {
    VESKO_TYPE(MenuScene, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<MenuScene>& t);

    void Awake() override;
    void Start() override;
    void Play();
    void Shop();
};
