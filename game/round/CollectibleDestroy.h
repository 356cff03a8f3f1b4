#pragma once
// The catch zone under the player's hole: each collectible that reaches it pays 5 coins
// and one round of its type, fills the progress ring (a full ring grows the player) and
// is destroyed.

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "game/battle/AmmoManager.h"

class CollectibleDestroy : public engine::Behaviour {
    VESKO_TYPE(CollectibleDestroy, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<CollectibleDestroy>& t);

    std::string powerUpName;
    engine::Ref<engine::Image> image;
    engine::Ref<engine::GameObject> Player;
    float circleCapacity = 0;
    engine::Ref<AmmoManager> powerUpManager;

    void Start() override;
    void OnTriggerEnter(engine::Collider* other) override;

    // One step of the ring; `number` items fill it.
    void ProgressBarCirlce(int number);

private:
    float Fill() const;
    void SetFill(float value);

    float fill_ = 0;  // the ring's value when no image is linked
};
