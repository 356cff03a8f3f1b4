/*
 * Fires projectiles at a steady rate while isFiring is set. Down and Up switch that flag; Update
 * adds up frame time and, when an interval is over, looks up the selected button's weaponName,
 * calls Fire, takes a round from the ammo manager and passes the index to the battle controller's
 * UpdateText. currentProjectileIndex selects both the entry of ammoButton and the template in
 * projectilePrefab, so the two lists must keep the same order.
 */
#include "game/battle/Turret.h"

#include <cmath>

#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "framework/utility/UtilityDebug.h"
#include "framework/utility/UtilityRandom.h"
#include "game/battle/AmmoManager.h"
#include "game/battle/BossManager.h"
#include "game/sound/VibrationManager.h"

VESKO_REGISTER(Turret);

void Turret::Reflect(engine::TypeBuilder<Turret>& t) {
    t.Field("targets", &Turret::targets)
        .Field("projectilePrefab", &Turret::projectilePrefab)
        .Field("turretTrans", &Turret::turretTrans)
        .Field("projectileSpeed", &Turret::projectileSpeed)
        .Field("gravity", &Turret::gravity)
        .Field("maxHeight", &Turret::maxHeight)
        .Field("isFiring", &Turret::isFiring)
        .Field("timeSinceLastFire", &Turret::timeSinceLastFire)
        .Field("fireSpeed", &Turret::fireSpeed)
        .Field("currentProjectileIndex", &Turret::currentProjectileIndex)
        .Field("bossManager", &Turret::bossManager)
        .Field("smallBullet", &Turret::smallBullet)
        .Field("bigBullet", &Turret::bigBullet)
        .Method("Down", &Turret::Down)
        .Method("Up", &Turret::Up)
        .Method("SetCurrentProjectileIndex", &Turret::SetCurrentProjectileIndex)
        .Method("Fire", &Turret::Fire);
}

void Turret::Start() {
    if (AmmoManager* ammo = AmmoManager::instance()) {
        smallBullet = ammo->GetAmmo("SmallBullet");
        bigBullet = ammo->GetAmmo("BigBullet");
    }
}

void Turret::Update() {
    if (!isFiring) return;
    timeSinceLastFire += engine::Time::deltaTime();
    // With fireSpeed 2 the interval is 0.5 s. The first shot of a new press waits a whole interval
    // too, because Up zeroes the timer.
    if (timeSinceLastFire < 1.f / fireSpeed) return;
    BossManager* boss = bossManager.get();
    AmmoManager* ammo = AmmoManager::instance();
    if (boss && ammo && currentProjectileIndex >= 0 &&
        currentProjectileIndex < static_cast<int>(boss->ammoButton.size())) {
        const std::string& type = boss->ammoButton[static_cast<size_t>(currentProjectileIndex)].weaponName;
        if (ammo->GetAmmo(type) != 0) {
            Fire();
            ammo->RemovePowerUp(type, 1);
            boss->UpdateText(currentProjectileIndex);
        }
    }
    // Starts again from zero instead of carrying the excess over, so a long frame yields one shot
    // at most. An empty type also restarts it and is asked about once per interval.
    timeSinceLastFire = 0;
}

void Turret::Down() {
    isFiring = true;
}

void Turret::Up() {
    isFiring = false;
    timeSinceLastFire = 0;
}

void Turret::SetCurrentProjectileIndex(int index) {
    currentProjectileIndex = index;
}

// Example with gravity 9.8, maxHeight 2 and a distance of 8: time is 1.28 s and the upward speed
// 6.26, which under that gravity is back at launch height after 2 x 6.26 / 9.8 = 1.28 s.
engine::Vector3 Turret::LaunchVelocity(engine::Vector3 launch, engine::Vector3 aim) const {
    const float dx = aim.x - launch.x, dz = aim.z - launch.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    const float time = std::sqrt(2 * d / gravity);
    return {dx / time, gravity * std::sqrt(2 * maxHeight / gravity), dz / time};
}

void Turret::Fire() {
    // Must come before the draw below, which takes the size of targets as its bound.
    if (targets.empty() || currentProjectileIndex < 0 ||
        currentProjectileIndex >= static_cast<int>(projectilePrefab.size()))
        return;
    engine::GameObject* aim = targets[static_cast<size_t>(VeskoFramework::Utility::Random::GetRandom(
                                          static_cast<int32_t>(targets.size())))]
                                  .get();
    engine::GameObject* original = projectilePrefab[static_cast<size_t>(currentProjectileIndex)].get();
    engine::Transform* from = turretTrans.get() ? turretTrans.get() : transform();
    if (!aim || !original) return;
    engine::GameObject* copy = engine::Instantiate(original);
    if (!copy) return;
    last_ = engine::Ref<engine::GameObject>(copy);
    const engine::Vector3 launch = from->position();
    copy->transform()->SetPosition(launch);
    copy->transform()->SetRotation(engine::Quaternion::identity());
    if (auto* body = copy->GetComponent<engine::Rigidbody>())
        body->SetVelocity(LaunchVelocity(launch, aim->transform()->position()));
    VeskoFramework::Utility::Debug::LogError("发射子弹");
    if (VibrationManager* vibration = VibrationManager::Instance()) vibration->ShortVibrate();
}
