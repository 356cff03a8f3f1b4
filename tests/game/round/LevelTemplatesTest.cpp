// The level templates the Game scene names: only the played one is read when the round
// starts, every shipped one builds into a level, and what a level sets down stays in its
// cluster until the player comes for it.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "TestFiles.h"
#include "TestRuntime.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneSerializer.h"
#include "engine/core/Transform.h"
#include "game/round/LevelLoader.h"

namespace fs = std::filesystem;

namespace {

std::string LevelName(int index) {
    const std::string number = std::to_string(index + 1);
    return (number.size() < 2 ? "Level0" : "Level") + number;
}

// The shipped resources, but every level file other than the played one is unreadable.
fs::path ResourcesWithOnlyLevel(int played) {
    const fs::path shipped = fs::path(VESKO_SOURCE_DIR) / "resources";
    const fs::path res = vesko::test::TempDir("one-level");
    for (const auto& entry : fs::directory_iterator(shipped))
        if (entry.path().filename() != "Levels")
            fs::create_directory_symlink(entry.path(), res / entry.path().filename());
    fs::create_directories(res / "Levels");
    for (int i = 0; i < LevelLoader::kLevelCount; ++i) {
        const std::string file = LevelName(i) + ".prefab.json";
        if (i == played)
            fs::create_symlink(shipped / "Levels" / file, res / "Levels" / file);
        else
            vesko::test::WriteFile(res / "Levels" / file, "{\"objects\": [");
    }
    return res;
}

struct Round {
    std::unique_ptr<engine::Runtime> rt;
    std::unique_ptr<engine::LogCapture> log;
    LevelLoader* loader = nullptr;

    Round(const fs::path& resources, int level) {
        engine::RuntimeOptions o = vesko::test::QuietOptions();
        o.resourcesDir = resources;
        rt = std::make_unique<engine::Runtime>(o);
        log = std::make_unique<engine::LogCapture>(rt->log());
        engine::PlayerPrefs::SetInt("CurrentLevel", level);
        engine::SceneManager::LoadScene("Game");
        rt->Step(1.0 / 60);
        loader = engine::FindObjectOfType<LevelLoader>();
    }
};

}  // namespace

TEST(LevelTemplates, TheRoundReadsOnlyThePlayedLevelsFile) {
    for (int played : {0, 23, LevelLoader::kLevelCount - 1}) {
        SCOPED_TRACE(LevelName(played));
        Round round(ResourcesWithOnlyLevel(played), played);
        ASSERT_NE(round.loader, nullptr) << "the Game scene did not load";
        ASSERT_NE(round.loader->placed(), nullptr);
        EXPECT_EQ(round.loader->placed()->name.find(LevelName(played)), 0u) << round.loader->placed()->name;
        for (auto& e : round.log->Entries()) EXPECT_LT(e.level, engine::LogLevel::Error) << e.message;

        // The others are still named, and read (and found broken) only when asked for.
        const int other = played == 0 ? 1 : 0;
        try {
            round.loader->Levels[other].get();
            ADD_FAILURE() << "a broken level template built";
        } catch (const engine::SceneFileError& e) {
            EXPECT_NE(std::string(e.what()).find(LevelName(other) + ".prefab.json"), std::string::npos)
                << e.what();
        }
    }
}

TEST(LevelTemplates, EveryShippedLevelBuilds) {
    Round round(fs::path(VESKO_SOURCE_DIR) / "resources", 0);
    ASSERT_NE(round.loader, nullptr);
    ASSERT_EQ(round.loader->Levels.size(), static_cast<size_t>(LevelLoader::kLevelCount));
    for (int i = 0; i < LevelLoader::kLevelCount; ++i) {
        SCOPED_TRACE(LevelName(i));
        engine::GameObject* level = round.loader->Levels[i].get();
        ASSERT_NE(level, nullptr);
        EXPECT_TRUE(level->isTemplate());
        EXPECT_EQ(level->name, LevelName(i));
        EXPECT_GT(level->transform()->childCount(), 1) << "an arena and its items";
    }
}

TEST(LevelTemplates, PropsLeftAloneStayWhereTheLevelSetsThem) {
    // A level of each theme, with its upright props (cans, hydrants, trees, palms) and its
    // balls: a prop that topples or jumps out of the ground rolls off to the fence, out of
    // a casual player's reach at the end of the countdown.
    for (int played : {6, 16, 26, 36, 48}) {
        SCOPED_TRACE(LevelName(played));
        Round round(fs::path(VESKO_SOURCE_DIR) / "resources", played);
        ASSERT_NE(round.loader, nullptr);
        ASSERT_NE(round.loader->placed(), nullptr);
        std::map<engine::GameObject*, engine::Vector3> start;
        for (engine::GameObject* item : engine::GameObject::FindGameObjectsWithTag("weapons"))
            start[item] = item->transform()->position();
        ASSERT_GT(start.size(), 50u);
        for (int frame = 0; frame < 20 * 60; ++frame) round.rt->Step(1.0 / 60);
        size_t still = 0;
        for (engine::GameObject* item : engine::GameObject::FindGameObjectsWithTag("weapons")) {
            auto at = start.find(item);
            ASSERT_NE(at, start.end());
            const engine::Vector3 p = item->transform()->position();
            const float moved = std::hypot(p.x - at->second.x, p.z - at->second.z);
            EXPECT_LT(moved, 0.3f) << item->name << " went from " << at->second.x << ", " << at->second.z
                                   << " to " << p.x << ", " << p.z;
            EXPECT_GT(p.y, 0.f) << item->name << " sank into the ground";
            ++still;
        }
        EXPECT_EQ(still, start.size()) << "nothing is caught while no one plays";
    }
}
