#pragma once
// The boss: takes the damage of the projectiles that enter its trigger and decides the
// battle. It is beaten when its health falls to 0 or below; it wins when the player has
// no rounds left and 3 s pass without it being beaten.

#include "engine/anim/Animator.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/fx/TextMesh.h"
#include "engine/ui/Slider.h"

class BossManager;

class BossDestroy : public engine::Behaviour {
    VESKO_TYPE(BossDestroy, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<BossDestroy>& t);

    int bossHealth = 0;
    engine::Ref<engine::TextMesh> _health;
    engine::Ref<BossManager> bossManager;
    bool isKilled = false;
    engine::Ref<engine::Slider> slider;
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::ParticleSystem> explosion;
    // Only while this holds can the boss be beaten: it drops when the out-of-ammo wait ends.
    bool isWaiting = false;

    // The time the player has, from the first frame without rounds, for the projectiles
    // still in flight to beat the boss; and the boss's attack sound after it wins.
    static constexpr float kOutOfAmmoWait = 3.f;
    static constexpr float kAttackSoundDelay = 0.5f;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider* other) override;

    // The health the battle started from.
    int startHealth() const { return startHealth_; }

    // The damage of a projectile class; 0 for a name the boss does not know.
    static int DamageOf(const std::string& projectileName);

private:
    engine::Routine OutOfAmmoWait();
    engine::Routine AttackSoundLater();

    bool waitStarted_ = false;
    int startHealth_ = 0;
};
