// Scene loading: single and additive loads, objects that survive, held-back background
// loads and the sceneLoaded event.

#include <gtest/gtest.h>

#include <fstream>

#include "TestSupport.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneSerializer.h"
#include "engine/core/Transform.h"

using namespace engine;
using enginetest::Recorder;
using Journal = std::vector<std::string>;

namespace {

std::string SceneWith(const std::string& objectName) {
    return R"({"objects":[{"name":")" + objectName + R"(","components":[{"type":"Recorder"}],
               "children":[{"name":")" +
           objectName + R"(Child"}]}]})";
}

class SceneLoad : public ::testing::Test {
protected:
    SceneLoad() {
        res = enginetest::TempDir("scene-res");
        vesko::test::WriteFile(res / "ProjectSettings.json",
                               R"({"scenes":["First","Second","Extra","Broken"]})");
        vesko::test::WriteFile(res / "Scenes/First.json", SceneWith("first"));
        vesko::test::WriteFile(res / "Scenes/Second.json", SceneWith("second"));
        vesko::test::WriteFile(res / "Scenes/Extra.json", SceneWith("extra"));
        vesko::test::WriteFile(res / "Scenes/Broken.json",
                               R"({"objects":[{"name":"b","components":[{"type":"NoSuchType"}]}]})");
        auto o = enginetest::QuietOptions();
        o.resourcesDir = res;
        rt = std::make_unique<Runtime>(o);
        Recorder::journal = &journal;
    }
    ~SceneLoad() override {
        rt.reset();
        Recorder::journal = nullptr;
    }
    std::filesystem::path res;
    std::unique_ptr<Runtime> rt;
    Journal journal;
};

}  // namespace

TEST_F(SceneLoad, SingleLoadReplacesTheSceneButKeepsSurvivors) {
    Journal loaded;
    SceneManager::AddSceneLoaded([&](Scene s, LoadSceneMode) { loaded.push_back(s.name); });
    SceneManager::LoadScene("First");
    EXPECT_EQ(GameObject::Find("first"), nullptr) << "a load completes at the start of the next frame";
    rt->Step(0.01);
    ASSERT_NE(GameObject::Find("first"), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "First");
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 0);

    GameObject* keeper = GameObject::Create("keeper");
    DontDestroyOnLoad(keeper);
    Ref<GameObject> first = GameObject::Find("first");
    SceneManager::LoadScene(1);
    rt->Step(0.01);
    EXPECT_FALSE(first) << "a single load destroys what was not marked to survive";
    EXPECT_NE(GameObject::Find("keeper"), nullptr);
    EXPECT_NE(GameObject::Find("second/secondChild"), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Second");
    EXPECT_EQ(loaded, (Journal{"First", "Second"}));
    EXPECT_NE(std::find(journal.begin(), journal.end(), "first.OnDestroy"), journal.end());
}

TEST_F(SceneLoad, AdditiveLoadKeepsTheActiveScene) {
    SceneManager::LoadScene("First");
    rt->Step(0.01);
    SceneManager::LoadScene("Extra", LoadSceneMode::Additive);
    rt->Step(0.01);
    EXPECT_NE(GameObject::Find("first"), nullptr);
    EXPECT_NE(GameObject::Find("extra"), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "First");
    EXPECT_EQ(SceneManager::sceneCount(), 2);
    auto op = SceneManager::UnloadSceneAsync("Extra");
    rt->Step(0.01);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(GameObject::Find("extra"), nullptr);
}

TEST_F(SceneLoad, BackgroundLoadHoldsAtNinetyPercentUntilActivationIsAllowed) {
    auto op = SceneManager::LoadSceneAsync("Second");
    op->allowSceneActivation = false;
    for (int i = 0; i < 5; ++i) rt->Step(0.01);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(GameObject::Find("second"), nullptr);
    op->allowSceneActivation = true;
    rt->Step(0.01);
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.f);
    EXPECT_NE(GameObject::Find("second"), nullptr);
    // Awake/OnEnable at activation, Start before the first Update of that same frame.
    Journal j = enginetest::Without(journal, "FixedUpdate");
    EXPECT_EQ(Journal(j.begin(), j.begin() + 4),
              (Journal{"second.Awake", "second.OnEnable", "second.Start", "second.Update"}));
}

TEST_F(SceneLoad, UnknownScenesAndBadSceneDataAreErrors) {
    EXPECT_THROW(SceneManager::LoadScene("Nope"), std::invalid_argument);
    EXPECT_THROW(SceneManager::LoadScene(17), std::invalid_argument);
    SceneManager::LoadScene("First");
    rt->Step(0.01);
    SceneManager::LoadScene("Broken");
    try {
        rt->Step(0.01);
        FAIL() << "expected SceneFileError";
    } catch (const SceneFileError& e) {
        std::string m = e.what();
        EXPECT_NE(m.find("Broken.json"), std::string::npos) << m;
        EXPECT_NE(m.find("NoSuchType"), std::string::npos) << m;
    }
    EXPECT_NE(GameObject::Find("first"), nullptr) << "a failed load leaves the loaded scene as it was";
    EXPECT_EQ(SceneManager::GetActiveScene().name, "First");
}
