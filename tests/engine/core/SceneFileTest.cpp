// Scene and template files: objects, components, references and control wiring from
// data, and the errors bad files give.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "TestRuntime.h"
#include "TestSupport.h"
#include "engine/core/ActionEvent.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectCloner.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneSerializer.h"
#include "engine/core/SceneSystem.h"
#include "engine/core/TemplateRef.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace fs = std::filesystem;

namespace scenetest {

// Turns JSON scene and template files into objects and checks the results, or the error text and
// the empty world that a bad file must leave. The component types here supply one field of each
// kind a file can fill: numbers, references, resources, templates and event calls. Most tests
// write files into a temporary resources folder and load them through the runtime's scene system
// or Resources, so the folder has to exist before the runtime is built. Further tests lower the
// object caps to a size that is quick to pass, and the last one reads project settings from a
// folder of its own.
class SceneTestBar : public engine::Component {
    VESKO_TYPE(SceneTestBar, engine::Component)
public:
    static void Reflect(engine::TypeBuilder<SceneTestBar>& t) { t.Field("fill", &SceneTestBar::fill); }
    float fill = 0;
};
VESKO_REGISTER(SceneTestBar);

class SceneTestSplash : public engine::Behaviour {
    VESKO_TYPE(SceneTestSplash, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<SceneTestSplash>& t) {
        // The listed names are the keys a scene file may use under "fields", and LoadScene and
        // SetVolume are the methods an event call may name. The members loaded, volume and
        // fillSeenInAwake are not listed: they hold what the tests observe, and a file that named
        // them would get an error.
        t.Field("progress", &SceneTestSplash::progress)
            .Field("bar", &SceneTestSplash::bar)
            .Field("panel", &SceneTestSplash::panel)
            .Field("anchor", &SceneTestSplash::anchor)
            .Field("notes", &SceneTestSplash::notes)
            .Field("ball", &SceneTestSplash::ball)
            .Method("LoadScene", &SceneTestSplash::LoadScene)
            .Method("SetVolume", &SceneTestSplash::SetVolume);
    }
    float progress = 0;
    // A file fills this with the ID of an object, and the loader picks that object's SceneTestBar.
    engine::Ref<SceneTestBar> bar;
    engine::Ref<engine::GameObject> panel;
    engine::Ref<engine::Transform> anchor;
    std::shared_ptr<engine::TextAsset> notes;
    // Holds a template by path and reads its file when get is first called, not when the scene is
    // loaded.
    engine::TemplateRef ball;

    // Starts at -1 so that a call with any index the tests use can be told from no call.
    int loaded = -1;
    float volume = 0;
    // Tells three states apart: -1 means Awake has not run, -2 means it ran without a bar, and
    // anything else is the fill the bar had at that moment.
    float fillSeenInAwake = -1;
    void LoadScene(int index) { loaded = index; }
    void SetVolume(float v) { volume = v; }
    // Reads through the reference on purpose: the value is right only if references and the other
    // object's fields are set before Awake.
    void Awake() override { fillSeenInAwake = bar ? bar->fill : -2; }
};
VESKO_REGISTER(SceneTestSplash);

class SceneTestButton : public engine::Behaviour {
    VESKO_TYPE(SceneTestButton, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<SceneTestButton>& t) {
        // In a file, each event is an array of calls, every entry giving a target, a type, a
        // method and, where wanted, a fixed argument.
        t.Field("onClick", &SceneTestButton::onClick)
            .Field("onValueChanged", &SceneTestButton::onValueChanged);
    }
    engine::ActionEvent<> onClick;
    engine::ActionEvent<float> onValueChanged;
};
VESKO_REGISTER(SceneTestButton);

// Makes the missing folders first, then replaces the file's whole content. The stream is a
// temporary that closes at the end of its statement, so the text is on disk before the caller
// loads it.
void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

class SceneFileTest : public ::testing::Test {
protected:
    // The initialisers run in member order: res_ has its folder before Options passes it on to the
    // runtime.
    SceneFileTest() : res_(enginetest::TempDir("vesko-scenes")), rt_(Options(res_)) {
        vesko::test::RegisterTypes<SceneTestBar, SceneTestSplash, SceneTestButton>();
    }
    // Static because it is called while rt_ is still being constructed.
    static engine::RuntimeOptions Options(const fs::path& res) {
        auto o = enginetest::QuietOptions();
        o.resourcesDir = res;
        return o;
    }
    // This body runs before the members are destroyed, so the folder goes while the runtime still
    // exists.
    ~SceneFileTest() override { fs::remove_all(res_); }

    // Builds `json` as a scene and returns the error, checking that nothing stayed behind.
    std::string BuildError(const std::string& json) {
        engine::World& world = rt_.world();
        engine::SceneData* scene = world.CreateScene("Broken", "", -1);
        try {
            // The text is parsed here, outside the serializer, so it has to be well-formed JSON: a
            // syntax error would throw nlohmann's own exception, which the catch below does not
            // take. "broken.json" is only the name to show in messages; no such file is written.
            engine::SceneSerializer::Build(nlohmann::ordered_json::parse(json), "broken.json", scene);
        } catch (const engine::SceneFileError& e) {
            // Valid objects standing before the bad one count too: both the scene's roots and the
            // whole world must be empty after the error.
            EXPECT_TRUE(scene->roots.empty());
            EXPECT_TRUE(world.objects().empty());
            return e.what();
        }
        ADD_FAILURE() << "no error for " << json;
        // An empty string contains none of the fragments a caller searches for, so its own checks
        // fail as well.
        return {};
    }

    // Must stay ahead of rt_, whose construction reads it.
    fs::path res_;
    engine::Runtime rt_;
};

TEST_F(SceneFileTest, BuildsObjectsComponentsReferencesAndControlWiring) {
    // The scene names this as "Texts/notes" and the prefab as "Prefabs/Ball": resource paths are
    // relative to the resources folder and leave off the extension.
    Write(res_ / "Texts/notes.txt", "read me");
    Write(res_ / "Prefabs/Ball.prefab.json",
          R"({"objects":[{"name":"Ball","components":[{"type":"SceneTestBar"}]}]})");
    // The Splash component refers to panel and barObject, which stand further down in the file, so
    // IDs cannot be resolved while reading from top to bottom. The button's calls name their
    // target in both allowed ways: "canvas" is the ID of an object and "splash" that of a
    // component.
    Write(res_ / "Scenes/Splash.json", R"({"objects":[
      {"name":"Canvas","id":"canvas","tag":"Player","layer":"UI",
       "transform":{"localPosition":[0,1,0],"localEulerAngles":[0,0,90]},
       "components":[{"type":"SceneTestSplash","id":"splash","fields":{
          "progress":0.5,"bar":{"ref":"barObject"},"panel":{"ref":"panel"},"anchor":{"ref":"panel"},
          "notes":{"resource":"Texts/notes"},"ball":{"template":"Prefabs/Ball"}}}],
       "children":[
         {"name":"Panel","id":"panel","active":false},
         {"name":"Bar","id":"barObject","layer":5,"components":[{"type":"SceneTestBar","fields":{"fill":0.75}}]},
         {"name":"Button","components":[{"type":"SceneTestButton","enabled":false,"fields":{
            "onClick":[{"target":"canvas","type":"SceneTestSplash","method":"LoadScene","int":1}],
            "onValueChanged":[{"target":"splash","type":"SceneTestSplash","method":"SetVolume"}]}}]}]}]})");

    rt_.scenes().LoadFile((res_ / "Scenes/Splash.json").string(), engine::LoadSceneMode::Single);

    auto* canvas = engine::GameObject::Find("Canvas");
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->tag(), "Player");
    // The file says "UI" here and the number 5 for Bar; the name resolves to the same layer.
    EXPECT_EQ(canvas->layer(), 5);
    EXPECT_EQ(canvas->transform()->localPosition(), engine::Vector3(0, 1, 0));
    EXPECT_NEAR(canvas->transform()->localEulerAngles().z, 90, 1e-3);
    auto* splash = canvas->GetComponent<SceneTestSplash>();
    ASSERT_NE(splash, nullptr);
    engine::Transform* ct = canvas->transform();
    EXPECT_FLOAT_EQ(splash->progress, 0.5f);
    EXPECT_EQ(splash->bar.get(),
              ct->Find("Bar")->gameObject()->GetComponent<SceneTestBar>());  // object id, component field
    EXPECT_EQ(splash->panel.get(), ct->Find("Panel")->gameObject());
    // The same ID "panel" gives the GameObject to one field and its Transform to the other,
    // depending on the field's type.
    EXPECT_EQ(splash->anchor.get(), ct->Find("Panel"));
    // An inactive object can still be referred to by ID, and Transform::Find still reaches it.
    EXPECT_FALSE(splash->panel->activeSelf());
    ASSERT_TRUE(splash->notes);
    EXPECT_EQ(splash->notes->text(), "read me");
    ASSERT_TRUE(splash->ball);
    EXPECT_TRUE(splash->ball.get()->isTemplate());
    // The field and LoadTemplate hand out the same object, so a template is shared and not built
    // once per user.
    EXPECT_EQ(splash->ball.get(), engine::Resources::LoadTemplate("Prefabs/Ball"));
    // References are in place before anyone wakes up.
    EXPECT_FLOAT_EQ(splash->fillSeenInAwake, 0.75f);

    auto* button = ct->Find("Button")->gameObject()->GetComponent<SceneTestButton>();
    // The events are invoked below on a disabled component, and their calls run all the same.
    EXPECT_FALSE(button->enabled());
    button->onClick.Invoke();
    EXPECT_EQ(splash->loaded, 1);
    button->onValueChanged.Invoke(0.3f);
    EXPECT_FLOAT_EQ(splash->volume, 0.3f);
}

// Each case puts one fault in an otherwise valid scene. The fragments pin down the place (object
// path, component, field, index within an array) and the cause separately, so either can be
// reworded without touching the other.
TEST_F(SceneFileTest, BadFilesNameFileObjectAndFieldAndLeaveNothing) {
    struct Case {
        const char* name;
        // Named Kid in each case, which makes its path 'Root/Kid'. The "good" that some cases
        // refer to is the ID of the sibling placed before it.
        const char* child;  // the bad entry, built as a child of Root after a good sibling
        std::vector<std::string> fragments;
    } cases[] = {
        {"unknown type",
         R"({"name":"Kid","components":[{"type":"NoSuchThing"}]})",
         {"broken.json: object 'Root/Kid'", "unknown component type 'NoSuchThing'"}},
        {"unknown field",
         R"({"name":"Kid","components":[{"type":"SceneTestSplash","fields":{"progres":1}}]})",
         {"object 'Root/Kid', component SceneTestSplash, field 'progres'", "no such field"}},
        {"wrong kind",
         R"({"name":"Kid","components":[{"type":"SceneTestSplash","fields":{"progress":"half"}}]})",
         {"object 'Root/Kid', component SceneTestSplash, field 'progress'", "expected a number"}},
        {"dangling ref",
         R"({"name":"Kid","components":[{"type":"SceneTestSplash","fields":{"bar":{"ref":"nowhere"}}}]})",
         {"object 'Root/Kid', component SceneTestSplash, field 'bar'", "'nowhere'"}},
        {"ref of the wrong kind",
         R"({"name":"Kid","components":[{"type":"SceneTestSplash","fields":{"bar":{"ref":"good"}}}]})",
         {"field 'bar'", "object 'Good' has no SceneTestBar"}},
        {"component id for an object field",
         R"({"name":"Kid","components":[{"type":"SceneTestSplash","id":"s","fields":{"panel":{"ref":"s"}}}]})",
         {"field 'panel'", "is not a GameObject"}},
        {"unknown method",
         R"({"name":"Kid","components":[{"type":"SceneTestButton","fields":{
            "onClick":[{"target":"good","type":"SceneTestSplash","method":"Explode"}]}}]})",
         {"object 'Root/Kid', component SceneTestButton, field 'onClick[0]'",
          "SceneTestSplash has no bindable method 'Explode'"}},
        {"unknown call type",
         R"({"name":"Kid","components":[{"type":"SceneTestButton","fields":{
            "onClick":[{"target":"good","type":"Nope","method":"Explode"}]}}]})",
         {"field 'onClick[0]'", "unknown component type 'Nope'"}},
        {"call target without the type",
         R"({"name":"Kid","components":[{"type":"SceneTestButton","fields":{
            "onClick":[{"target":"good","type":"SceneTestSplash","method":"LoadScene","int":2}]}}]})",
         {"field 'onClick[0].target'", "object 'Good' has no SceneTestSplash"}},
        {"unknown tag", R"({"name":"Kid","tag":"Nope"})", {"object 'Root/Kid', tag", "Nope"}},
        {"unknown layer",
         R"({"name":"Kid","layer":"Nope"})",
         {"object 'Root/Kid', layer", "unknown layer \"Nope\""}},
        {"unknown object key",
         R"({"name":"Kid","compnents":[]})",
         {"object 'Root/Kid'", "unknown key 'compnents'"}},
        {"duplicate id",
         R"({"name":"Kid","id":"good"})",
         {"object 'Root/Kid'", "the id 'good' is used twice"}},
        {"transform field",
         R"({"name":"Kid","transform":{"localPosition":"up"}})",
         {"object 'Root/Kid', transform, field 'localPosition'"}},
        {"missing resource",
         R"({"name":"Kid","components":[{"type":"SceneTestSplash","fields":{"notes":{"resource":"None"}}}]})",
         {"field 'notes'", "no resource 'None'"}},
        {"missing template",
         R"({"name":"Kid","template":"Prefabs/None"})",
         {"object 'Root/Kid'", "no template 'Prefabs/None'"}},
        {"missing template in a field",
         R"({"name":"Kid","components":[{"type":"SceneTestSplash","fields":{"ball":{"template":"Prefabs/None"}}}]})",
         {"object 'Root/Kid', component SceneTestSplash, field 'ball'", "No template 'Prefabs/None'"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives the tree First, then Root with the children Good and the bad entry. Two roots and
        // a sibling stand before the fault, so BuildError's check for an empty world has something
        // to catch.
        std::string error =
            BuildError(std::string(R"({"objects":[{"name":"First"},{"name":"Root","children":[)") +
                       R"({"name":"Good","id":"good"},)" + c.child + "]}]}");
        // The whole message is shown on a mismatch, since the missing fragment alone would not
        // tell what was reported instead.
        for (auto& f : c.fragments) EXPECT_NE(error.find(f), std::string::npos) << error;
    }
}

TEST_F(SceneFileTest, TemplatesLoadOnceAsTemplatesAndScenesCopyThem) {
    Write(res_ / "Prefabs/Ball.prefab.json", R"({"objects":[{"name":"Ball","id":"ball",
        "components":[{"type":"SceneTestSplash","fields":{"progress":0.25,"bar":{"ref":"core"}}}],
        "children":[{"name":"Core","id":"core","components":[{"type":"SceneTestBar","fields":{"fill":1}}]}]}]})");
    // The loop runs through a component field instead of a child object, and loading the file
    // reports it all the same.
    Write(res_ / "Prefabs/Loop.json", R"({"objects":[{"name":"Loop",
        "components":[{"type":"SceneTestSplash","fields":{"ball":{"template":"Prefabs/Loop"}}}]}]})");
    // Three uses of one file's data: a copy with a new name, position and field value, a bare copy
    // with nothing changed, and an object whose reference points at the first copy by the ID given
    // in the scene.
    Write(res_ / "Scenes/Field.json", R"({"objects":[
        {"template":"Prefabs/Ball","name":"Left","id":"left","transform":{"localPosition":[-1,0,0]},
         "components":[{"type":"SceneTestSplash","fields":{"progress":0.75}}]},
        {"template":"Prefabs/Ball"},
        {"name":"Watcher","components":[{"type":"SceneTestSplash","fields":{"panel":{"ref":"left"}}}]}]})");

    engine::GameObject* ball = engine::Resources::LoadTemplate("Prefabs/Ball");
    ASSERT_NE(ball, nullptr);
    EXPECT_TRUE(ball->isTemplate());
    EXPECT_EQ(engine::Resources::LoadTemplate("Prefabs/Ball"), ball);
    // A template is built outside the world's list of objects, so searches by name and object
    // counts do not see it.
    EXPECT_TRUE(rt_.world().objects().empty());
    auto* tmplSplash = ball->GetComponent<SceneTestSplash>();
    // Inside the template the reference leads to the template's own Core.
    EXPECT_EQ(tmplSplash->bar.get(),
              ball->transform()->Find("Core")->gameObject()->GetComponent<SceneTestBar>());
    EXPECT_FLOAT_EQ(tmplSplash->fillSeenInAwake, -1);  // templates never wake up

    rt_.scenes().LoadFile((res_ / "Scenes/Field.json").string(), engine::LoadSceneMode::Single);
    auto* left = engine::GameObject::Find("Left");
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->transform()->localPosition(), engine::Vector3(-1, 0, 0));
    auto* leftSplash = left->GetComponent<SceneTestSplash>();
    EXPECT_FLOAT_EQ(leftSplash->progress, 0.75f);  // the scene's value over the template's
    // The two are the Transform and one SceneTestSplash. An entry for a type the template already
    // has sets fields on that component; adding another would make three.
    EXPECT_EQ(left->components().size(), 2u);      // changed, not added
    // The copy's reference has to lead to its own Core. If it still pointed into the template,
    // changing one copy's bar would change the template and its other copies.
    EXPECT_EQ(leftSplash->bar.get(),
              left->transform()->Find("Core")->gameObject()->GetComponent<SceneTestBar>());
    // Unlike the template, the copy does wake up, and by then its bar reference and the fill of 1
    // are in place.
    EXPECT_FLOAT_EQ(leftSplash->fillSeenInAwake, 1);
    engine::GameObject* unnamed = engine::GameObject::Find("Ball");  // named after the template
    ASSERT_NE(unnamed, nullptr);
    EXPECT_FALSE(unnamed->isTemplate());
    auto* watcher = engine::GameObject::Find("Watcher")->GetComponent<SceneTestSplash>();
    EXPECT_EQ(watcher->panel.get(), left);
    // The 0.75 given in the scene went to the copy alone; the template keeps the 0.25 from its
    // file.
    EXPECT_FLOAT_EQ(tmplSplash->progress, 0.25f);

    try {
        engine::Resources::LoadTemplate("Prefabs/Loop");
        ADD_FAILURE() << "a template that contains itself loaded";
    } catch (const engine::SceneFileError& e) {
        EXPECT_NE(std::string(e.what()).find("Loop"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("contains itself"), std::string::npos) << e.what();
    }
}

// A scene can name many templates and spawn from one: a template field reads its file on
// first use, so a file that is never used is never read, and one that is broken fails
// where it is used, naming itself.
TEST_F(SceneFileTest, TemplateFieldsReadTheirFileOnFirstUse) {
    Write(res_ / "Prefabs/Ball.prefab.json",
          R"({"objects":[{"name":"Ball","components":[{"type":"SceneTestBar","fields":{"fill":0.5}}]}]})");
    // The misspelled key makes this valid JSON but an invalid template, so the fault appears only
    // when the file is built.
    Write(res_ / "Prefabs/Broken.prefab.json", R"({"objects":[{"name":"Broken","compnents":[]}]})");
    Write(res_ / "Scenes/Pick.json", R"({"objects":[
        {"name":"Good","components":[{"type":"SceneTestSplash","fields":{"ball":{"template":"Prefabs/Ball"}}}]},
        {"name":"Bad","components":[{"type":"SceneTestSplash","fields":{"ball":{"template":"Prefabs/Broken"}}}]}]})");

    // Succeeds although one of the two named templates is broken: loading a scene does not build
    // the templates its fields name.
    rt_.scenes().LoadFile((res_ / "Scenes/Pick.json").string(), engine::LoadSceneMode::Single);
    auto* good = engine::GameObject::Find("Good")->GetComponent<SceneTestSplash>();
    auto* bad = engine::GameObject::Find("Bad")->GetComponent<SceneTestSplash>();
    // The path is known before the file has been read.
    EXPECT_EQ(bad->ball.path(), "Prefabs/Broken");

    // The first use: this is where Ball's file is read and the template built.
    engine::GameObject* ball = good->ball.get();
    ASSERT_NE(ball, nullptr);
    EXPECT_TRUE(ball->isTemplate());
    EXPECT_FLOAT_EQ(ball->GetComponent<SceneTestBar>()->fill, 0.5f);
    // A later load by path finds the template that the field built, so both ways in share one
    // store.
    EXPECT_EQ(engine::Resources::LoadTemplate("Prefabs/Ball"), ball);
    // Copying leaves the field alone: the result is an ordinary object, and the field goes on
    // giving the template.
    engine::GameObject* copy = engine::Instantiate(good->ball.get());
    EXPECT_FALSE(copy->isTemplate());
    EXPECT_EQ(good->ball.get(), ball) << "read once";

    // Tried twice because a failure must not be remembered as an empty success: the second get has
    // to throw the full message again and not return null.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            bad->ball.get();
            ADD_FAILURE() << "a broken template built";
        } catch (const engine::SceneFileError& e) {
            EXPECT_NE(std::string(e.what()).find("Broken.prefab.json"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("unknown key 'compnents'"), std::string::npos) << e.what();
        }
    }
}

// A template read ahead on another thread, with the templates it copies, builds as it
// would have from its file, and a broken one fails with the very message a load gives.
TEST_F(SceneFileTest, TemplatesReadAheadBuildAsReadAndFailAsRead) {
    Write(res_ / "Prefabs/Ball.prefab.json",
          R"({"objects":[{"name":"Ball","components":[{"type":"SceneTestBar","fields":{"fill":0.5}}]}]})");
    // Uses Ball at two depths, directly and below Shelf, so the read-ahead must look for templates
    // through the whole tree.
    Write(res_ / "Prefabs/Rack.prefab.json", R"({"objects":[{"name":"Rack","children":[
        {"template":"Prefabs/Ball","name":"A"},{"name":"Shelf","children":[{"template":"Prefabs/Ball","name":"B"}]}]}]})");
    // Cut ends in the middle of an object and fails as JSON; Odd parses but has an unknown key.
    // Together they cover an error found while reading and one found while building.
    Write(res_ / "Prefabs/Cut.prefab.json", R"({"objects":[{"name":"Cut",)");
    Write(res_ / "Prefabs/Odd.prefab.json", R"({"objects":[{"name":"Odd","compnents":[]}]})");

    engine::SceneSerializer::ReadTemplateAhead("Prefabs/Rack");
    engine::SceneSerializer::ReadTemplateAhead("Prefabs/Rack");  // once is enough
    engine::SceneSerializer::ReadTemplateAhead("Prefabs/None");  // absent: nothing
    // Ball was not requested by name, yet Rack needs it for both copies.
    engine::GameObject* rack = engine::Resources::LoadTemplate("Prefabs/Rack");
    ASSERT_NE(rack, nullptr);
    for (const char* path : {"A", "Shelf/B"}) {
        auto* copy = rack->transform()->Find(path);
        ASSERT_NE(copy, nullptr) << path;
        EXPECT_FLOAT_EQ(copy->gameObject()->GetComponent<SceneTestBar>()->fill, 0.5f) << path;
    }
    EXPECT_FLOAT_EQ(engine::Resources::LoadTemplate("Prefabs/Ball")->GetComponent<SceneTestBar>()->fill,
                    0.5f);
    // An absent template gives null, while one that exists but is broken throws. Asking for it
    // ahead of time changes neither.
    EXPECT_EQ(engine::Resources::LoadTemplate("Prefabs/None"), nullptr);

    for (const char* path : {"Prefabs/Cut", "Prefabs/Odd"}) {
        SCOPED_TRACE(path);
        // Returns the message as text, so that two loads can be compared. "no error" holds no file
        // name, so a load that wrongly succeeds fails the check for the path.
        auto error = [&] {
            try {
                engine::Resources::LoadTemplate(path);
            } catch (const engine::SceneFileError& e) {
                return std::string(e.what());
            }
            return std::string("no error");
        };
        engine::SceneSerializer::ReadTemplateAhead(path);
        // This load takes up what was read ahead; the second one below goes to the file by itself.
        // Their messages must be the same to the letter.
        const std::string ahead = error();
        EXPECT_NE(ahead.find(std::string(path) + ".prefab.json"), std::string::npos) << ahead;
        EXPECT_EQ(error(), ahead) << "read again, as loads read it";
    }
}

// Prefabs/L<k> holds ten copies of Prefabs/L<k-1>: L3 is 1 111 objects, L4 11 111.
void WriteFanOutTemplates(const fs::path& res) {
    Write(res / "Prefabs/L0.prefab.json", R"({"objects":[{"name":"L0"}]})");
    // Each level is one object plus ten copies of the level below: 1, 11, 111, 1111, 11111. A few
    // short files are thus enough to pass a cap of 5000.
    for (int k = 1; k <= 4; ++k) {
        std::string children;
        for (int i = 0; i < 10; ++i)
            children +=
                std::string(i ? "," : "") + R"({"template":"Prefabs/L)" + std::to_string(k - 1) + R"("})";
        Write(res / ("Prefabs/L" + std::to_string(k) + ".prefab.json"),
              R"({"objects":[{"name":"L)" + std::to_string(k) + R"(","children":[)" + children + "]}]}");
    }
}

TEST(SceneFileCap, TemplatesThatFanOutPastTheCapFailNamingTheTemplate) {
    auto res = enginetest::TempDir("vesko-fan");
    // Prefabs/L<k> holds ten copies of Prefabs/L<k-1>: L3 is 1 111 objects, L4 11 111.
    WriteFanOutTemplates(res);
    // L3 comes first and fits within the cap with 1111 objects, so there is something to remove
    // when L4 fails after it.
    Write(res / "Scenes/Fan.json",
          R"({"objects":[{"name":"ok","template":"Prefabs/L3"},{"template":"Prefabs/L4"}]})");
    auto o = enginetest::QuietOptions();
    o.resourcesDir = res;
    // Compares the default before the next line lowers it, so the real limit stays tied to the
    // constant.
    EXPECT_EQ(o.maxObjectsPerInstantiation, engine::ObjectCloner::kMaxObjectsPerInstantiation);
    o.maxObjectsPerInstantiation = 5000;  // the same check as the default's, at a test's size
    engine::Runtime rt(o);
    try {
        rt.scenes().LoadFile((res / "Scenes/Fan.json").string(), engine::LoadSceneMode::Single);
        FAIL() << "expected SceneFileError";
    } catch (const engine::SceneFileError& e) {
        std::string m = e.what();
        EXPECT_NE(m.find("Fan.json"), std::string::npos) << m;
        // The message blames the template that passed the cap, not the scene's first entry, which
        // fits.
        EXPECT_NE(m.find("'Prefabs/L4' would create more than 5000 objects"), std::string::npos) << m;
    }
    EXPECT_TRUE(rt.world().objects().empty()) << "the failed load leaves nothing";
    // Within the cap the same templates work, and a copy counts as one instantiation.
    engine::GameObject* l3 = engine::Resources::LoadTemplate("Prefabs/L3");
    ASSERT_NE(l3, nullptr);
    // The cap applies to each call by itself. Four copies make 4444 objects and the five made
    // below add 5555 more, which is far past 5000 in all without an error.
    for (int i = 0; i < 4; ++i) ASSERT_NE(engine::Instantiate(l3), nullptr);
    // Counts the copies only; the template they came from is not in the world.
    EXPECT_EQ(rt.world().objects().size(), 4 * 1111u);
    engine::GameObject* big = engine::GameObject::Create("big");
    for (int i = 0; i < 5; ++i) engine::Instantiate(l3, big->transform());
    // The object being copied is counted with its children: 1 + 5 × 1111 = 5556, over the cap of
    // 5000. A plain Instantiate throws std::length_error, where a scene load gives a
    // SceneFileError.
    EXPECT_THROW(engine::Instantiate(big), std::length_error) << "5 556 objects";
    fs::remove_all(res);
}

TEST(SceneFileCap, ScenesPastTheLoadCapAreNotLoadedAndTheGameGoesOn) {
    auto res = vesko::test::SceneResources("vesko-scenecap", {"Start", "Wide", "Deep", "Fits", "After"});
    WriteFanOutTemplates(res);
    // Builds a scene with one plain object called "first" followed by n copies of a template. With
    // L3 that is 1 + n × 1111 objects: 4445 for four copies and 5556 for five. The plain object
    // stands in front so that a half-finished load could be noticed by its name.
    auto copies = [](const std::string& tmpl, int n) {
        std::string objects = R"({"name":"first"})";
        for (int i = 0; i < n; ++i) objects += R"(,{"template":")" + tmpl + R"("})";
        return R"({"objects":[)" + objects + "]}";
    };
    Write(res / "Scenes/Wide.json", copies("Prefabs/L3", 5));  // each copy within the cap, 5 556 in all
    Write(res / "Scenes/Deep.json", copies("Prefabs/L4", 1));  // one copy of nested repeats
    Write(res / "Scenes/Fits.json", copies("Prefabs/L3", 4));  // 4 445

    auto o = enginetest::QuietOptions();
    o.resourcesDir = res;
    EXPECT_EQ(o.maxObjectsPerSceneLoad, engine::ObjectCloner::kMaxObjectsPerSceneLoad);
    // Unlike the cap in the test above, this one is on the sum over a whole scene, so copies that
    // are each small enough can still fail together.
    o.maxObjectsPerSceneLoad = 5000;  // the same check as the default's, at a test's size
    engine::Runtime rt(o);
    engine::LogCapture log(rt.log());
    engine::SceneManager::LoadScene("Start");
    rt.Step(0.01);
    // The number of objects with only Start loaded, to which each round below has to return.
    const std::size_t before = rt.world().objects().size();

    for (const char* name : {"Wide", "Deep"}) {
        SCOPED_TRACE(name);
        // Messages of the round before must not count towards this one.
        log.Clear();
        auto op = engine::SceneManager::LoadSceneAsync(name);
        // Queued behind the load that will fail, to show that the failure does not block the
        // queue.
        auto after = engine::SceneManager::LoadSceneAsync("After", engine::LoadSceneMode::Additive);
        // A failed asynchronous load must not throw out of Step, as that would end the game loop.
        // It finishes the operation and leaves the reason in its error text.
        for (int i = 0; i < 4; ++i) ASSERT_NO_THROW(rt.Step(0.01));
        ASSERT_TRUE(op->isDone());
        EXPECT_NE(op->error().find(std::string("Scene '") + name + "'"), std::string::npos) << op->error();
        EXPECT_NE(op->error().find("more than 5000 objects"), std::string::npos) << op->error();
        // The same text goes to the log, and only once, even though several steps follow the
        // failure.
        EXPECT_EQ(log.Count(op->error()), 1);
        EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Start") << "no part of it became active";
        EXPECT_FALSE(engine::SceneManager::GetSceneByName(name).IsValid());
        // The object in front of the copies must be gone too, not just the copies.
        EXPECT_EQ(engine::GameObject::Find("first"), nullptr);
        ASSERT_TRUE(after->isDone()) << "the loads after it go on";
        EXPECT_TRUE(after->error().empty());
        EXPECT_NE(engine::GameObject::Find("inAfter"), nullptr);
        // Takes the additive scene away again, so that the count below shows only what the failed
        // load left.
        engine::SceneManager::UnloadSceneAsync("After");
        rt.Step(0.01);
        EXPECT_EQ(rt.world().objects().size(), before);
    }
    // Within the cap the same templates load, here as from a tool.
    engine::Scene fits =
        rt.scenes().LoadFile((res / "Scenes/Fits.json").string(), engine::LoadSceneMode::Single);
    EXPECT_EQ(fits.name, "Fits");
    // The four copies and "first" are all there is, so the objects of Start went when this single
    // load replaced it.
    EXPECT_EQ(rt.world().objects().size(), 4 * 1111u + 1);
    try {
        rt.scenes().LoadFile((res / "Scenes/Wide.json").string(), engine::LoadSceneMode::Single);
        ADD_FAILURE() << "expected SceneFileError";
    } catch (const engine::SceneFileError& e) {
        EXPECT_NE(std::string(e.what()).find("Scene 'Wide'"), std::string::npos) << e.what();
    }
    // A single load that fails does not give up the scene before it: Fits remains active.
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Fits");
    fs::remove_all(res);
}

TEST_F(SceneFileTest, RectObjectsTakeTheRegisteredRectTransform) {
    std::string json = R"({"objects":[{"name":"Canvas","rect":true}]})";
    // Whether this type is registered depends on what is linked into the test program, so both
    // outcomes are checked: the object gets the type, or the file is refused with a message saying
    // why.
    if (engine::TypeRegistry::Find("RectTransform")) {
        engine::SceneData* scene = rt_.world().CreateScene("UI", "", -1);
        auto roots = engine::SceneSerializer::Build(nlohmann::ordered_json::parse(json), "ui.json", scene);
        ASSERT_EQ(roots.size(), 1u);
        EXPECT_EQ(roots[0]->transform()->GetType().name, "RectTransform");
        rt_.world().Awaken(roots[0]);
    } else {
        EXPECT_NE(BuildError(json).find("RectTransform is not available"), std::string::npos);
    }
}

// Files made to hurt the reader: each is an error naming the file, and nothing of it stays.
TEST_F(SceneFileTest, HostileScenesAndTemplatesAreErrorsNamingTheFile) {
    // Each object opens two JSON levels, its own brace and its children array, and the outer
    // object adds two more. nested(120) is therefore 242 levels deep, which passes the parser's
    // limit of 256 but not the builder's limit of 100 objects. nested(300) comes to 602 and is
    // stopped by the parser.
    auto nested = [](int levels) {
        std::string s = R"({"objects":[)";
        for (int i = 0; i < levels; ++i) s += R"({"name":"L","children":[)";
        for (int i = 0; i < levels; ++i) s += "]}";
        return s + "]}";
    };
    struct Case {
        const char* name;
        // Held as std::string because one case has a NUL after its first 14 bytes. The text behind
        // it would build an object called Hidden if the reader went on, and would go unnoticed if
        // the reader just stopped.
        std::string text;
        const char* fragment;
    } cases[] = {
        {"deep arrays", R"({"objects":[)" + std::string(100000, '[') + std::string(100000, ']') + "]}",
         "nested deeper than 256 levels"},
        {"deep objects", nested(300), "nested deeper than 256 levels"},
        {"objects nested past the builder's limit", nested(120), "objects are nested deeper than 100 levels"},
        {"a NUL byte", std::string(R"({"objects":[]})") + '\0' + R"({"objects":[{"name":"Hidden"}]})",
         "a NUL byte at byte 14"},
        {"number past a double", R"({"objects":[{"name":"A","transform":{"localPosition":[1e400,0,0]}}]})",
         "number overflow"},
        {"vector past a float", R"({"objects":[{"name":"A","transform":{"localPosition":[1e300,0,0]}}]})",
         "field 'localPosition': 1e+300 is out of range"},
        {"layer past any int", R"({"objects":[{"name":"A","layer":1e20}]})",
         "\"layer\" is a layer name or number"},
        {"huge layer", R"({"objects":[{"name":"A","layer":18446744073709551615}]})", "unknown layer"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same file, and the full path must appear in the message.
        fs::path file = res_ / "Scenes/Hostile.json";
        Write(file, c.text);
        try {
            rt_.scenes().LoadFile(file.string(), engine::LoadSceneMode::Single);
            ADD_FAILURE() << "no error";
        } catch (const engine::SceneFileError& e) {
            EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
        }
        // Checked within the loop, so that objects left by one case are not blamed on the next.
        EXPECT_TRUE(rt_.world().objects().empty());
    }

    // Templates: a deep one, and a chain of templates each holding the next.
    Write(res_ / "Prefabs/Deep.prefab.json", nested(300));
    try {
        engine::Resources::LoadTemplate("Prefabs/Deep");
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("Deep.prefab.json"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("nested deeper than 256 levels"), std::string::npos) << e.what();
    }
    // Each file holds a copy of the next and Chain19 ends the row. Starting at Chain0 nests 20
    // files, over the limit of 16; starting at Chain10 nests only ten.
    for (int i = 0; i < 20; ++i)
        Write(res_ / ("Prefabs/Chain" + std::to_string(i) + ".prefab.json"),
              i == 19 ? std::string(R"({"objects":[{"name":"End"}]})")
                      : R"({"objects":[{"name":"C","children":[{"template":"Prefabs/Chain)" +
                            std::to_string(i + 1) + R"("}]}]})");
    try {
        engine::Resources::LoadTemplate("Prefabs/Chain0");
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("templates are nested more than 16 files deep"),
                  std::string::npos)
            << e.what();
    }
    // A chain within the limit still loads.
    EXPECT_NE(engine::Resources::LoadTemplate("Prefabs/Chain10"), nullptr);
}

// Project settings with numbers out of range: an error naming the file, not the C library's.
TEST(ProjectSettingsFile, BadLayerNumbersAndDeepNestingNameTheFile) {
    fs::path dir = enginetest::TempDir("vesko-settings");
    // Removes the folder when the test function is left in any way, also by an exception the loop
    // does not catch.
    struct Cleanup {
        fs::path p;
        ~Cleanup() { fs::remove_all(p); }
    } cleanup{dir};
    struct Case {
        const char* name;
        // A std::string again, so that the case ending in a NUL keeps it.
        std::string text;
        const char* fragment;
    } cases[] = {
        {"oversized layer key", R"({"layers":{"99999999999":"Big"}})",
         "layer index '99999999999' is not a whole number in 0..31"},
        {"layer key with junk", R"({"layers":{"3x":"Junk"}})", "layer index '3x'"},
        {"layer number past int", R"({"ignoreCollisions":[[1e20,0]]})", "unknown layer: 1e+20"},
        {"layer number past int64", R"({"ignoreCollisions":[[0,18446744073709551615]]})",
         "18446744073709551615"},
        {"negative layer", R"({"ignoreCollisions":[[-1,0]]})", "-1"},
        {"deep nesting", R"({"tags":)" + std::string(5000, '[') + std::string(5000, ']') + "}",
         "nested deeper than 256 levels"},
        {"a NUL byte", std::string(R"({"scenes":[]})") + '\0', "a NUL byte"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path file = dir / "ProjectSettings.json";
        Write(file, c.text);
        try {
            // The result is dropped: each text in the table has to throw.
            engine::ProjectSettings::Load(file);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
            // The conversion function's own name must not show through: std::stoi reports a
            // failure with little more than "stoi", which tells the user neither the file nor the
            // value.
            EXPECT_EQ(std::string(e.what()).find("stoi"), std::string::npos) << e.what();
        }
    }
    // A valid file at the same path loads after all those failures. The pair mixes a layer's name
    // with a number, so the name has to be resolved from the "layers" entry in the same file.
    Write(dir / "ProjectSettings.json", R"({"layers":{"8":"Ball"},"ignoreCollisions":[["Ball",0]]})");
    auto s = engine::ProjectSettings::Load(dir / "ProjectSettings.json");
    EXPECT_EQ(s.NameToLayer("Ball"), 8);
    // Ball is layer 8, so the pair ["Ball",0] switches off collisions between 8 and 0.
    EXPECT_FALSE(s.LayersCollide(8, 0));
}

}  // namespace scenetest
