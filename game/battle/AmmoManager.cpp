/*
 * Keeps one map from ammunition type name to rounds held, shared through a single claimed instance
 * that Awake takes and OnDestroy gives up. Collecting adds to the map, the battle reads it and
 * spends from it, and both outcomes of the battle empty it.
 */
#include "game/battle/AmmoManager.h"

#include "engine/core/Reflect.h"
#include "framework/utility/UtilityDebug.h"
#include "game/GameSingleton.h"

VESKO_REGISTER(AmmoManager);

void AmmoManager::Reflect(engine::TypeBuilder<AmmoManager>& t) {
    t.Field("powerUpCounts", &AmmoManager::powerUpCounts)
        .Method("AddAmmo", &AmmoManager::AddAmmo)
        .Method("ResetPowerUpCounts", &AmmoManager::ResetPowerUpCounts);
}

AmmoManager* AmmoManager::instance() {
    return GameSingleton<AmmoManager>::Get();
}

void AmmoManager::Awake() {
    GameSingleton<AmmoManager>::Claim(this);
}

void AmmoManager::Start() {
    if (instance() == this) ResetPowerUpCounts();
}

void AmmoManager::OnDestroy() {
    GameSingleton<AmmoManager>::Release(this);
}

void AmmoManager::AddAmmo(const std::string& ammoName) {
    // A type not yet in the map starts at 0 here, so its first round leaves it at 1.
    ++powerUpCounts[ammoName];
}

int AmmoManager::GetAmmo(const std::string& ammoName) const {
    auto it = powerUpCounts.find(ammoName);
    return it == powerUpCounts.end() ? 0 : it->second;
}

int AmmoManager::GetTotalAmmoCount() const {
    int total = 0;
    for (auto& [name, count] : powerUpCounts) total += count;
    return total;
}

void AmmoManager::RemovePowerUp(const std::string& ammoName, int ammo) {
    auto it = powerUpCounts.find(ammoName);
    if (it == powerUpCounts.end()) {
        VeskoFramework::Utility::Debug::LogError("AmmoManager.RemovePowerUp no rounds of " + ammoName);
        return;
    }
    // The entry stays after its last round, at 0, which GetAmmo reports just like a type never
    // collected.
    it->second -= ammo;
}

void AmmoManager::ResetPowerUpCounts() {
    powerUpCounts.clear();
}
