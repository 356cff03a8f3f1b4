#pragma once
// The rounds of ammunition collected in a level, by type name ("SmallBullet",
// "BigBullet", or whatever a collectible carries), carried into the battle. Memory only.

#include <map>
#include <string>

#include "engine/core/Behaviour.h"

class AmmoManager : public engine::Behaviour {
    VESKO_TYPE(AmmoManager, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<AmmoManager>& t);

    std::map<std::string, int> powerUpCounts;

    static AmmoManager* instance();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void AddAmmo(const std::string& ammoName);
    // 0 for a type never collected; asking does not create it.
    int GetAmmo(const std::string& ammoName) const;
    int GetTotalAmmoCount() const;
    // Callers remove only from a type that holds rounds; an absent type is left absent.
    void RemovePowerUp(const std::string& ammoName, int ammo);
    void ResetPowerUpCounts();
};
