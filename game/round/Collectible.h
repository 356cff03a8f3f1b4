#pragma once
// One collectible of a level: a physics object tagged "weapons" that stands for one round
// of its ammunition type and carries its share of the boss's health. While it is inside
// the player's trigger zone it is pulled down at three times gravity.

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/physics/Rigidbody.h"

class Collectible : public engine::Behaviour {
    VESKO_TYPE(Collectible, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<Collectible>& t);

    engine::Ref<engine::Rigidbody> rb;
    std::string WeaponName;
    int damage = 0;
    bool isFalling = false;

    void Start() override;
    void LateUpdate() override;

    // Caught by the catch zone; it pays once even if it touches the zone again before
    // its object is gone at the end of the frame.
    bool collected() const { return collected_; }
    void MarkCollected() { collected_ = true; }

private:
    bool collected_ = false;
};
