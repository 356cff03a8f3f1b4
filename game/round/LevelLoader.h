#pragma once
// Places the level for the stored level number into the scene on its first frame:
// one of the level templates, and beyond the last one a random replay of the first 50.

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/TemplateRef.h"

class LevelLoader : public engine::Behaviour {
    VESKO_TYPE(LevelLoader, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<LevelLoader>& t);

    static constexpr int kLevelCount = 50;

    std::vector<engine::TemplateRef> Levels;
    int CurrentLevel = 0;

    void Awake() override;
    void Start() override;

    // Which template the stored level number places: the level itself below 50, a
    // uniformly drawn one of the first 50 from there on.
    static int TemplateIndex(int level, int available);
    // Whether `level` names one of the first kLevelCount of `available` templates itself
    // (past them, TemplateIndex draws one).
    static bool InPool(int level, int available);
    // The level placed by the last Start; null before.
    engine::GameObject* placed() const { return placed_.get(); }

private:
    engine::Ref<engine::GameObject> placed_;
};
