// Scene loading: single and additive loads, objects that survive, held-back background
// loads and the sceneLoaded event.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "TestSupport.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneSerializer.h"
#include "engine/core/Transform.h"

using namespace engine;
using enginetest::Recorder;
using Journal = std::vector<std::string>;

namespace {

// Builds one root with a Recorder and one bare child named after it, so "first" gives
// first/firstChild and only the root writes to the journal. The name goes into the JSON unescaped,
// so it must not contain quotes or backslashes.
std::string SceneWith(const std::string& objectName) {
    return R"({"objects":[{"name":")" + objectName + R"(","components":[{"type":"Recorder"}],
               "children":[{"name":")" +
           objectName + R"(Child"}]}]})";
}

// In its Awake, notes whether the scene's later root is already there, by name and by tag.
class Seeker : public Recorder {
    VESKO_TYPE(Seeker, Recorder)
public:
    void Awake() override {
        Recorder::Awake();
        journal->push_back(std::string("by name: ") + (GameObject::Find("later") ? "found" : "missing"));
        journal->push_back(std::string("by tag: ") +
                           (GameObject::FindWithTag("Player") ? "found" : "missing"));
    }
};
VESKO_REGISTER(Seeker);

class SceneLoad : public ::testing::Test {
protected:
    SceneLoad() {
        vesko::test::RegisterTypes<Recorder, Seeker>();
        res = enginetest::TempDir("scene-res");
        // A scene's position in this list is its build index: First is 0, Second is 1 and Many is
        // 5, so LoadScene(1) means Second and 17 is out of range.
        vesko::test::WriteFile(res / "ProjectSettings.json",
                               R"({"scenes":["First","Second","Extra","Broken","Order","Many"]})");
        vesko::test::WriteFile(res / "Scenes/First.json", SceneWith("first"));
        vesko::test::WriteFile(res / "Scenes/Second.json", SceneWith("second"));
        vesko::test::WriteFile(res / "Scenes/Extra.json", SceneWith("extra"));
        // Listed in the settings, so the name resolves; the unregistered component type makes the
        // load itself fail.
        vesko::test::WriteFile(res / "Scenes/Broken.json",
                               R"({"objects":[{"name":"b","components":[{"type":"NoSuchType"}]}]})");
        vesko::test::WriteFile(res / "Scenes/Order.json", R"({"objects":[
            {"name":"first","components":[{"type":"Seeker"}]},
            {"name":"later","tag":"Player","components":[{"type":"Recorder"}]}]})");
        nlohmann::json many = nlohmann::json::array();
        // The braces around the type nest as array, object and key/value pair, giving
        // "components":[{"type":"Recorder"}]. The roots have no children, so the scene holds
        // exactly kManyRoots objects.
        for (int i = 0; i < kManyRoots; ++i)
            many.push_back({{"name", "r" + std::to_string(i)}, {"components", {{{"type", "Recorder"}}}}});
        vesko::test::WriteFile(res / "Scenes/Many.json", nlohmann::json{{"objects", many}}.dump());
        auto o = enginetest::QuietOptions();
        o.resourcesDir = res;
        rt = std::make_unique<Runtime>(o);
        Recorder::journal = &journal;
    }
    ~SceneLoad() override {
        // The runtime goes first, so callbacks fired while it is torn down still have a live
        // journal. Left to member order, journal would be destroyed before rt, because it is
        // declared after it. Clearing the static pointer then keeps recorders outside this fixture
        // from writing into a dead vector.
        rt.reset();
        Recorder::journal = nullptr;
    }
    static constexpr int kManyRoots = 3000;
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
    // A Ref turns false once its object is destroyed, so it can be tested after the load, where a
    // raw pointer would dangle.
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
    // Progress stops at 0.9 while activation is off, and the scene's root cannot be found yet; one
    // step after the flag is set it reaches 1.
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
    // Only the first four entries are compared, so whatever follows the first Update does not
    // matter. The range needs at least four entries to be valid.
    EXPECT_EQ(Journal(j.begin(), j.begin() + 4),
              (Journal{"second.Awake", "second.OnEnable", "second.Start", "second.Update"}));
}

TEST_F(SceneLoad, UnknownScenesAndBadSceneDataAreErrors) {
    // A name or index outside the project's list is refused by the call itself. Broken passes that
    // check, and its error comes out of the Step that carries out the load.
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

TEST_F(SceneLoad, EveryObjectOfASceneExistsBeforeItsFirstAwake) {
    SceneManager::LoadScene("Order");
    rt->Step(0.01);
    // The journal is not filtered here, so the list also requires that no FixedUpdate is noted
    // before the first Update of this 0.01 step. The two lookup lines come from the Seeker on
    // first and prove that later, the second root in the file, already existed with its tag.
    EXPECT_EQ(Journal(journal.begin(), journal.begin() + 10),
              (Journal{"first.Awake", "by name: found", "by tag: found", "first.OnEnable", "later.Awake",
                       "later.OnEnable", "first.Start", "later.Start", "first.Update", "later.Update"}))
        << "objects created, then Awake/OnEnable in file order, then Start before the first Update";
}

TEST_F(SceneLoad, RemovingASceneOfManyRootsDestroysEachRootOnce) {
    SceneManager::LoadScene("Many");
    rt->Step(0.01);
    ASSERT_EQ(rt->world().objects().size(), static_cast<size_t>(kManyRoots));
    // Drops the entries of the load, so that the front is the first callback of the removal.
    journal.clear();
    SceneManager::LoadScene("First");
    rt->Step(0.01);
    // ".OnDestroy" has 10 characters, so "r0.OnDestroy" matches on its last 10. The length test
    // keeps size() - 10 from wrapping around on shorter entries.
    size_t destroyed = std::count_if(journal.begin(), journal.end(), [](const std::string& j) {
        return j.size() > 10 && j.compare(j.size() - 10, 10, ".OnDestroy") == 0;
    });
    EXPECT_EQ(destroyed, static_cast<size_t>(kManyRoots));
    EXPECT_EQ(journal.front(), "r0.OnDisable") << "in file order";
    // These are first and its child firstChild.
    EXPECT_EQ(rt->world().objects().size(), 2u) << "only the new scene's objects are left";
}
