#pragma once
// The battle's turret: while the fire control is held it launches one projectile of the
// selected ammunition per firing interval, on a ballistic arc toward a random aim point
// on the boss, and spends one round per shot.

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/MathTypes.h"
#include "engine/core/Ref.h"
#include "engine/core/TemplateRef.h"
#include "engine/core/Transform.h"

class BossManager;

class Turret : public engine::Behaviour {
    VESKO_TYPE(Turret, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<Turret>& t);

    std::vector<engine::Ref<engine::GameObject>> targets;
    // One template per ammunition button, in the battle controller's button order.
    std::vector<engine::TemplateRef> projectilePrefab;
    engine::Ref<engine::Transform> turretTrans;
    float projectileSpeed = 10;
    float gravity = 9.8f;
    float maxHeight = 2;
    bool isFiring = false;
    float timeSinceLastFire = 0;
    // Shots per second.
    float fireSpeed = 1;
    int currentProjectileIndex = 0;
    engine::Ref<BossManager> bossManager;
    int smallBullet = 0;
    int bigBullet = 0;

    void Start() override;
    void Update() override;

    void Down();
    void Up();
    void SetCurrentProjectileIndex(int index);
    void Fire();

    // The launch velocity toward `aim` from `launch`: it comes back to the launch height
    // at the aim point's horizontal distance only when that distance is 4 x maxHeight.
    engine::Vector3 LaunchVelocity(engine::Vector3 launch, engine::Vector3 aim) const;
    // The copy made by the last Fire(), for whoever watches the shot.
    engine::GameObject* lastProjectile() const { return last_.get(); }

private:
    engine::Ref<engine::GameObject> last_;
};
