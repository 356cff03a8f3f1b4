#pragma once
// The player object: turns a finger drag into movement over the ground, shows the skin
// the player equipped in the shop, and pulses its scale whenever something is caught.
// The drag anchor trails the finger, so speed grows with the finger's distance from it
// up to a cap, and moving the finger back reverses at once.

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/MathTypes.h"
#include "engine/core/Ref.h"
#include "engine/tween/Easing.h"
#include "engine/tween/Sequence.h"

class PlayerControl : public engine::Behaviour {
    VESKO_TYPE(PlayerControl, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<PlayerControl>& t);

    static constexpr const char* SELECTED_CHARACTER_KEY = "selectedCharacter";

    engine::Vector3 clickedScreenPosition;
    // The longest drag counted, as a fraction of the screen height.
    float screenPositionFollowThreshold = 0.1f;
    float movespeed = 1;
    // Multiplies movespeed: the speed upgrades add a fixed step to movespeed, so a small
    // movespeed with a large gain makes each step a larger share of the speed.
    float movespeedGain = 1;
    // How far the hole's centre keeps from the arena's fence at scale 1: half the hole's
    // radius, so that the hole still reaches what lies against the fence.
    float fenceMargin = 0.4f;
    std::vector<engine::Ref<engine::GameObject>> characters;
    engine::Vector3 originalScale{1, 1, 1};
    float targetScaleMultiplier = 1.05f;
    float expandDuration = 0.1f;
    float shrinkDuration = 0.1f;
    engine::Ease expandEase = engine::Ease::OutBack;
    engine::Ease shrinkEase = engine::Ease::InBack;
    engine::Sequence scaleSequence;

    // Whether drags move the player object; one flag for the whole process.
    static bool& isMove();

    void Start() override;
    void LateUpdate() override;

    void GetOriginalScale();
    void PlayAnimation();
    // Ends a running pulse and puts the rest scale back, so that a growth step taken
    // now is not undone when the pulse settles on the old rest scale.
    void StopPulse();
    bool Pulsing() const;

private:
    void ManageControl();
    void ShowSkin();
    engine::Routine CaptureScaleLater();
};
