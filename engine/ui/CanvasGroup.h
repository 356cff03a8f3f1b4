#pragma once
// Transparency and interaction for a part of the UI: its alpha multiplies into every
// graphic below it (nested groups multiply too), and it can make the controls below
// it non-interactable or let the pointer pass through them. A group that ignores its
// parent groups starts the chain afresh.

#include "engine/core/Behaviour.h"

namespace engine {

class CanvasGroup : public Behaviour {
    VESKO_TYPE(CanvasGroup, Behaviour)
public:
    static void Reflect(TypeBuilder<CanvasGroup>& t);

    float alpha() const { return alpha_; }
    void SetAlpha(float a);
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // What the groups above (and on) an object say about it.
    static float EffectiveAlpha(const Transform* t);
    static bool AllowsInteraction(const Transform* t);
    static bool AllowsRaycasts(const Transform* t);

private:
    float alpha_ = 1;
};

}  // namespace engine
