#pragma once
// Sizes a dialog for the configured reference resolution: a panel laid out for a
// 1920 x 1080 (or 1080 x 1920) screen keeps its proportion on other references.

#include "engine/core/Behaviour.h"

namespace VeskoFramework {

class DialogFix : public engine::Behaviour {
    VESKO_TYPE(DialogFix, engine::Behaviour)
public:
    // The scale for FrameworkConfig::ReferenceResolution (1 for the defaults).
    static float GetScale();
    // The object's scale := GetScale(), unless a scale animation on it applies it.
    void SetScale();

    void Awake() override;
};

}  // namespace VeskoFramework
