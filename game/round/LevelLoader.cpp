#include "game/round/LevelLoader.h"

#include <algorithm>
#include <cstdint>
#include <random>

#include "engine/core/RandomSource.h"
#include "engine/core/Reflect.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneSerializer.h"
#include "framework/utility/UtilityDebug.h"
#include "game/progress/GameDataManager.h"

VESKO_REGISTER(LevelLoader);

void LevelLoader::Reflect(engine::TypeBuilder<LevelLoader>& t) {
    t.Field("Levels", &LevelLoader::Levels).Field("CurrentLevel", &LevelLoader::CurrentLevel);
}

bool LevelLoader::InPool(int level, int available) {
    return level >= 0 && level < std::min(kLevelCount, available);
}

int LevelLoader::TemplateIndex(int level, int available) {
    int pool = std::min(kLevelCount, available);
    if (pool <= 0) return -1;
    if (InPool(level, available)) return level;
    if (level < 0) {
        // An edited or damaged store: play the first level rather than index before it.
        VeskoFramework::Utility::Debug::LogError("LevelLoader: level " + std::to_string(level) +
                                                 " is below 0; placing the first level");
        return 0;
    }
    // From the runtime's seeds, so that a replayed session places the same level.
    if (engine::Runtime* rt = engine::Runtime::CurrentOrNull())
        return static_cast<int>(rt->random().Below(static_cast<std::uint32_t>(pool)));
    std::mt19937 rng{std::random_device{}()};
    return std::uniform_int_distribution<int>(0, pool - 1)(rng);
}

void LevelLoader::Awake() {
    // The level to place is known once the progress is read: its file (and those of its
    // items) is read on another thread while the rest of the scene wakes. A level past the
    // pool is drawn at random in Start, and is read there.
    GameDataManager* store = GameDataManager::instance();
    const int level = store ? store->currentLevel : 0;
    if (InPool(level, static_cast<int>(Levels.size())))
        engine::SceneSerializer::ReadTemplateAhead(Levels[level].path());
}

void LevelLoader::Start() {
    GameDataManager* store = GameDataManager::instance();
    CurrentLevel = store ? store->currentLevel : 0;
    int index = TemplateIndex(CurrentLevel, static_cast<int>(Levels.size()));
    engine::GameObject* level = nullptr;
    try {
        // Only the played level's file is read, here, on the round's first frame.
        if (index >= 0) level = Levels[index].get();
    } catch (const std::exception& e) {
        VeskoFramework::Utility::Debug::LogError("LevelLoader: level template '" + Levels[index].path() +
                                                 "' cannot be placed: " + e.what());
        return;
    }
    if (!level) {
        VeskoFramework::Utility::Debug::LogError("LevelLoader: no level template to place");
        return;
    }
    placed_ = engine::Ref<engine::GameObject>(engine::Instantiate(level));
}
