/*
 * Keeps the item's body awake and, while LayerSwitch has isFalling raised, pushes it down in every
 * LateUpdate.
 */
#include "game/round/Collectible.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/physics/Physics.h"

VESKO_REGISTER(Collectible);

void Collectible::Reflect(engine::TypeBuilder<Collectible>& t) {
    t.Field("rb", &Collectible::rb)
        .Field("WeaponName", &Collectible::WeaponName)
        .Field("damage", &Collectible::damage)
        .Field("isFalling", &Collectible::isFalling);
}

void Collectible::Start() {
    rb = engine::Ref<engine::Rigidbody>(GetComponent<engine::Rigidbody>());
    // A sleeping item would never notice the zone passing under it.
    if (engine::Rigidbody* body = rb.get()) body->sleepThreshold = 0;
}

void Collectible::LateUpdate() {
    if (!isFalling) return;
    engine::Rigidbody* body = rb.get();
    if (!body) return;
    float g = engine::Physics::gravity().magnitude();
    // The force grows with the mass, so heavy and light items gain the same acceleration: at g =
    // 9.81 a mass of 3 gets 58.86, or 19.62 per unit of mass.
    body->AddForce(engine::Vector3::down() * (2 * body->mass * g));
}
