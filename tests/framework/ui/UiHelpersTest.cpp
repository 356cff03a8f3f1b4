// The framework's UI helpers on real canvases: fitting a canvas to landscape and portrait
// screens, the recycling list built from template data the way scenes carry it, pools
// under their hidden root, the spin-and-bob component and lookups by path.

#include <gtest/gtest.h>

#include <any>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "TestRuntime.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "framework/bootstrap/FrameworkConfig.h"
#include "framework/bootstrap/GI.h"
#include "framework/ui/BaseComponent.h"
#include "framework/ui/CanvasFix.h"
#include "framework/ui/GantObjectPoolManager.h"
#include "framework/ui/GantPool.h"
#include "framework/ui/RotationFloat.h"
#include "framework/ui/TableView.h"
#include "framework/ui/TableViewCell.h"

using namespace VeskoFramework;
using engine::GameObject;
using engine::RectTransform;
using engine::Vector2;

// A cell that remembers what the list told it.
class CountingCell : public TableViewCell {
    VESKO_TYPE(CountingCell, TableViewCell)
public:
    // -1 means that no item is shown, both at the start and after a reset.
    int shown = -1;
    int resets = 0;
    std::string label;
    void ResetStatus() override {
        // Counted so that a test can tell a recycled cell from one that was merely filled.
        ++resets;
        shown = -1;
    }
    void SetData(const std::any& data, int index) override {
        shown = index;
        // The cast throws if the item is not exactly a std::string, so a list that wrapped its
        // items differently would fail here.
        label = std::any_cast<std::string>(data);
    }
};
// The template below names this type as text, so it has to be known to the engine by that name.
VESKO_REGISTER(CountingCell);

namespace {

// A list screen as a template file: a canvas fitted on its first frame, a 600 x 400
// scroll view with its content pinned to the top, and a hidden 500 x 100 cell template
// with its pivot in the middle.
const char* kListTemplate = R"({"objects": [{
  "name": "ListCanvas", "rect": true, "layer": 5,
  "components": [
    {"type": "Canvas"}, {"type": "CanvasScaler"},
    {"type": "CanvasFix", "fields": {"_fixLifeCycle": "FirstFrame"}}],
  "children": [
    {"name": "View", "rect": true, "layer": 5,
     "transform": {"sizeDelta": [600, 400]},
     "components": [
       {"type": "Image"}, {"type": "Mask"},
       {"type": "ScrollRect", "fields": {"content": {"ref": "content"}, "viewport": {"ref": "view"},
                                          "movementType": "Clamped", "inertia": false}},
       {"type": "TableView", "id": "list", "fields": {"cellTemplate": {"ref": "cell"}, "lineCount": 1}}],
     "id": "view",
     "children": [
       {"name": "Content", "rect": true, "layer": 5, "id": "content",
        "transform": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 0]}}]},
    {"name": "Cell", "rect": true, "layer": 5, "id": "cell", "active": false,
     "transform": {"sizeDelta": [500, 100]},
     "components": [{"type": "Image"}, {"type": "CountingCell"}],
     "children": [{"name": "Label", "rect": true, "components": [{"type": "Text"}]}]}]
}]})";

// Tests call Start themselves, because each needs its own screen size and one of them restarts for
// every case. Pointers taken from a runtime are void after the next Start.
class UiHelpers : public testing::Test {
protected:
    void Start(int width, int height) {
        // The old runtime goes before the new one is made, so two are not alive together.
        rt.reset();
        vesko::test::RegisterTypes<CountingCell>();
        auto options = vesko::test::QuietOptions();
        options.screenWidth = width;
        options.screenHeight = height;
        const auto res = vesko::test::TempDir("vesko-ui-helpers");
        // Two empty scenes are enough, as the pool test has to move from one to the other.
        vesko::test::WriteFile(res / "ProjectSettings.json", R"({"scenes": ["Main", "Other"]})");
        for (const char* scene : {"Main", "Other"})
            vesko::test::WriteFile(res / "Scenes" / (std::string(scene) + ".json"), R"({"objects": []})");
        vesko::test::WriteFile(res / "Prefabs" / "TestList.prefab.json", kListTemplate);
        options.resourcesDir = res;
        rt = std::make_unique<engine::Runtime>(options);
        engine::SceneManager::LoadScene("Main");
        Step();
    }
    void TearDown() override { rt.reset(); }
    // Frames have a fixed length of 1/60 second, so results that depend on time are the same on
    // each run.
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) rt->Step(1.0 / 60);
    }

    // The list screen, instantiated, with `items` items of text "item N".
    TableView* MakeList(int items, int lineCount = 1) {
        GameObject* screen = engine::Instantiate(engine::Resources::LoadTemplate("Prefabs/TestList"));
        auto* list = screen->transform()->Find("View")->gameObject()->GetComponent<TableView>();
        // Set before the data arrives, because the data call lays out the rows and needs the
        // number of cells per row.
        list->lineCount = lineCount;
        std::vector<std::string> data;
        for (int i = 0; i < items; ++i) data.push_back("item " + std::to_string(i));
        list->SetData(data);
        return list;
    }
    // The visible cells in sibling order, as the index each shows.
    static std::vector<int> Shown(TableView* list) {
        std::vector<int> out;
        engine::Transform* content = list->contentRT;
        for (int i = 0; i < content->childCount(); ++i) {
            GameObject* go = content->GetChild(i)->gameObject();
            if (go->activeSelf()) out.push_back(go->GetComponent<CountingCell>()->shown);
        }
        return out;
    }
    // Looks in the list's own table from item index to cell, and gives null when the item has no
    // cell at the moment.
    static CountingCell* CellShowing(TableView* list, int index) {
        auto it = list->cellRTDict.find(index);
        return it == list->cellRTDict.end() ? nullptr
                                            : it->second->gameObject()->GetComponent<CountingCell>();
    }

    std::unique_ptr<engine::Runtime> rt;
};

}  // namespace

// The longer side divided by the shorter decides: 1920 / 1080 is 1.78 and matches the width, while
// 2048 / 1536 is 1.33 and matches the height. Orientation makes no difference.
TEST_F(UiHelpers, CanvasFixMatchesWidthOnLongScreensAndHeightOnSquatOnes) {
    struct Case {
        int width, height;
        float match;
    };
    const Case cases[] = {
        {1920, 1080, 0},  // 16:9 landscape
        {1080, 2340, 0},  // long portrait phone
        {1536, 2048, 1},  // 4:3 portrait tablet
        {2048, 1536, 1},  // 4:3 landscape tablet
        {540, 960, 0},    // the desktop window
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Start(c.width, c.height);
        GameObject* go = rt->world().CreateObject("DialogCanvas", nullptr, true, true);
        go->AddComponent<engine::Canvas>();
        auto* fix = go->AddComponent<CanvasFix>();  // fitted at once: the default life cycle
        engine::CanvasScaler* scaler = go->GetComponent<engine::CanvasScaler>();
        ASSERT_NE(scaler, nullptr) << "a canvas without a scaler gets one";
        EXPECT_EQ(fix->canvasScaler(), scaler);
        EXPECT_EQ(scaler->uiScaleMode, engine::CanvasScaler::ScaleMode::ScaleWithScreenSize);
        EXPECT_EQ(scaler->screenMatchMode, engine::CanvasScaler::ScreenMatchMode::MatchWidthOrHeight);
        EXPECT_EQ(scaler->referenceResolution, Vector2(1920, 1080));
        EXPECT_EQ(scaler->matchWidthOrHeight, c.match);
        // With the 1920 x 1080 reference, 1080 x 2340 scales by 1080 / 1920 = 0.5625 and 1536 x
        // 2048 by 2048 / 1080, about 1.896.
        const float expected = c.match == 0 ? c.width / 1920.f : c.height / 1080.f;
        EXPECT_NEAR(go->GetComponent<engine::Canvas>()->scaleFactor(), expected, 1e-4);
    }
}

TEST_F(UiHelpers, CanvasFixFromTemplateDataWaitsForItsFirstFrameAndFollowsTheReferenceResolution) {
    Start(1080, 1920);
    // Set before the screen's first frame, since the fit reads it then. It equals the screen size,
    // so the scale below must be 1.
    FrameworkConfig::ReferenceResolution() = Vector2(1080, 1920);
    GameObject* screen = engine::Instantiate(engine::Resources::LoadTemplate("Prefabs/TestList"));
    auto* scaler = screen->GetComponent<engine::CanvasScaler>();
    EXPECT_EQ(scaler->uiScaleMode, engine::CanvasScaler::ScaleMode::ConstantPixelSize)
        << "not before its frame";
    Step();
    EXPECT_EQ(scaler->uiScaleMode, engine::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    EXPECT_EQ(scaler->referenceResolution, Vector2(1080, 1920));
    EXPECT_NEAR(screen->GetComponent<engine::Canvas>()->scaleFactor(), 1, 1e-4);
}

TEST_F(UiHelpers, CanvasFixWhenEnabledFitsAgainEachTimeForTheScreenOfThatMoment) {
    Start(1080, 1920);
    GameObject* go = rt->world().CreateObject("AlertCanvas", nullptr, true, true);
    // The object is inactive while it is put together. An active one would be fitted as soon as
    // the component is added, before its life cycle could be changed.
    go->SetActive(false);
    go->AddComponent<engine::Canvas>();
    auto* scaler = go->AddComponent<engine::CanvasScaler>();
    go->AddComponent<CanvasFix>()->_fixLifeCycle = CanvasFix::FixLifeCycle::WhenEnabled;
    go->SetActive(true);
    EXPECT_EQ(scaler->matchWidthOrHeight, 0);
    EXPECT_EQ(scaler->uiScaleMode, engine::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    // The screen changes from a long to a squat shape, but the fit is renewed by switching the
    // object off and on. The match goes from 0 to 1.
    engine::Screen::SetResolution(1536, 2048);
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_EQ(scaler->matchWidthOrHeight, 1);
    EXPECT_NEAR(go->GetComponent<engine::Canvas>()->scaleFactor(), 2048 / 1080.f, 1e-4);
}

TEST_F(UiHelpers, ListLaysOutRowsFromTheTopAndKeepsOnlyTheVisibleCells) {
    Start(1080, 1920);
    TableView* list = MakeList(10);
    // 10 + 10 x 100 + 9 x 10 + 10.
    EXPECT_FLOAT_EQ(list->contentWidth, 1110);
    // contentWidth is the length along the scroll direction, so for this vertical list it has to
    // equal the content's height.
    EXPECT_FLOAT_EQ(list->contentRT->rect().height, 1110);
    EXPECT_FALSE(list->scrollRect->horizontal);
    EXPECT_TRUE(list->scrollRect->vertical);
    // The position is that of the cell's middle: 10 of margin plus half of 100 gives 60. Each
    // further row adds 100 + 10, so row 3 lies at 390.
    EXPECT_EQ(list->CellPosition(0), Vector2(0, -60));
    EXPECT_EQ(list->CellPosition(3), Vector2(0, -(60 + 3 * 110)));
    // A 400 high view shows rows 0 to 3 (the fourth only in part), in item order.
    EXPECT_EQ(Shown(list), (std::vector<int>{0, 1, 2, 3}));
    // Rows start at 10, 120, 230, 340 and 450, so the fifth begins below the 400 high view and
    // must not have a cell yet.
    EXPECT_EQ(list->instantiatedCells(), 4);
    CountingCell* third = CellShowing(list, 2);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->label, "item 2");
    auto* rt3 = static_cast<RectTransform*>(CellShowing(list, 3)->transform());
    EXPECT_EQ(rt3->anchoredPosition(), Vector2(0, -390));
    // Cells hang from the content's top edge, which is why their positions grow downwards as
    // negative numbers.
    EXPECT_EQ(rt3->anchorMin().y, 1);

    // Cells of a grid sit about the content's middle.
    TableView* grid = MakeList(7, 3);
    EXPECT_EQ(grid->CellPosition(0), Vector2(-100, -60));
    EXPECT_EQ(grid->CellPosition(1), Vector2(0, -60));
    // Item 5 is in row 5 / 3 = 1 and column 5 % 3 = 2, one step of 100 right of the middle and one
    // row of 110 below the first.
    EXPECT_EQ(grid->CellPosition(5), Vector2(100, -170));
    EXPECT_FLOAT_EQ(grid->contentWidth, 10 + 300 + 20 + 10);
    EXPECT_EQ(Shown(grid), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
}

TEST_F(UiHelpers, ScrollingRecyclesTheCellThatLeftForTheRowThatCameIn) {
    Start(1080, 1920);
    TableView* list = MakeList(10);
    Step();
    CountingCell* first = CellShowing(list, 0);
    // One row and a little more: row 0 is gone and row 4 shows, in the same cell.
    list->contentRT->SetAnchoredPosition({0, 125});
    Step();
    // The view now covers 125 to 525 of the content. Row 0 ended at 110 and is out, and row 4
    // starts at 450 and is partly in.
    EXPECT_EQ(Shown(list), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(list->instantiatedCells(), 4) << "no new cell for the row that came in";
    // The very same object must come back, which together with the count shows that it was reused
    // and not made anew.
    EXPECT_EQ(CellShowing(list, 4), first);
    EXPECT_EQ(first->resets, 1);
    EXPECT_EQ(first->label, "item 4");
    EXPECT_EQ(static_cast<RectTransform*>(first->transform())->anchoredPosition(),
              Vector2(0, -(60 + 4 * 110)));

    // Back to the top: the same four cells show the first rows again.
    list->contentRT->SetAnchoredPosition({0, 0});
    Step();
    EXPECT_EQ(Shown(list), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(list->instantiatedCells(), 4);

    // A jump waits a frame, then brings row 5 to the top of the view.
    list->JumpToIndex(5);
    // The content position is its local position, not the anchored one set above, so the jump is
    // measured as a difference.
    EXPECT_EQ(list->GetContentPos().y, list->contentRT->localPosition().y);
    const float before = list->GetContentPos().y;
    Step(2);
    // Row 5 starts at 10 + 5 x 110 = 560. That is below the largest offset, 1110 - 400 = 710, so
    // the clamped scroll view does not hold the jump back.
    EXPECT_NEAR(list->GetContentPos().y - before, 10 + 5 * 110, 1e-3);
    EXPECT_EQ(Shown(list), (std::vector<int>{5, 6, 7, 8}));

    // A cell can freeze its own list; Clear(true) takes every cell away.
    CellShowing(list, 6)->SetListViewStatus(false);
    // The call on the cell reached the scroll view of the list that owns it.
    EXPECT_FALSE(list->scrollRect->vertical);
    list->Clear(true);
    Step();
    EXPECT_EQ(list->contentRT->childCount(), 0);
    // The list must still work after all its cells were taken away. Two rows are just 230 high,
    // less than the view.
    list->SetData(std::vector<std::string>{"a", "b"});
    Step();  // the scroll view brings the shorter content back into view
    EXPECT_EQ(Shown(list).size(), 2u);
}

// Sets up the list one part at a time. With nothing there, even empty data must throw; with a
// scroll view, content and template in place, what is missing is the cell component.
TEST_F(UiHelpers, ListWithoutAScrollRectOrCellTypeIsAClearError) {
    Start(1080, 1920);
    GameObject* go = rt->world().CreateObject("Bare", nullptr, true, true);
    auto* list = go->AddComponent<TableView>();
    EXPECT_THROW(list->InitData({}), std::logic_error);
    go->AddComponent<engine::ScrollRect>()->content =
        static_cast<RectTransform*>(rt->world().CreateObject("C", nullptr, true, true)->transform());
    list->cellTemplate =
        static_cast<RectTransform*>(rt->world().CreateObject("T", nullptr, true, true)->transform());
    try {
        list->InitData({std::any(1)});
        FAIL() << "a template without a TableViewCell is refused";
    } catch (const std::logic_error& e) {
        // The message must name the missing type, so that whoever built the template knows what to
        // add.
        EXPECT_NE(std::string(e.what()).find("TableViewCell"), std::string::npos) << e.what();
    }
}

TEST_F(UiHelpers, PoolKeepsAtMostItsCacheSizeAndHandsSparesBackFirst) {
    Start(1080, 1920);
    IGantObjectPoolManager& pools = GI::PoolMgr();
    GameObject* root = engine::GameObject::Find("GantPoolManager");
    EXPECT_EQ(root, nullptr) << "the root is inactive, so no search finds it";
    GameObject* templ = GameObject::Create("Coin");
    GameObject* parent = GameObject::Create("Parent");
    // The last argument is the number of spares the pool may keep.
    GantPool* pool = pools.CreatePool("coins", templ, parent->transform(), false, 2);
    EXPECT_EQ(pool->gameObject()->name, "coins");
    EXPECT_FALSE(templ->activeInHierarchy()) << "the template waits under the hidden root";
    EXPECT_TRUE(templ->activeSelf());
    EXPECT_EQ(pools.GetPool("coins"), pool);
    // Asking again for a name in use changes nothing: the template and the size of 2 given first
    // are still there below.
    EXPECT_EQ(pools.CreatePool("coins", GameObject::Create("Other"), 9), pool) << "the first pool, unchanged";
    EXPECT_EQ(pool->poolTemplate.get(), templ);
    EXPECT_EQ(pool->maxCacheSize, 2);
    // Names the place for objects handed out, so acquired ones appear under this parent instead of
    // the hidden root.
    pool->SetParent(parent->transform(), false);

    GameObject* a = pool->Acquire();
    GameObject* b = pool->Acquire();
    GameObject* c = pool->Acquire();
    for (GameObject* go : {a, b, c}) {
        EXPECT_EQ(go->transform()->parent(), parent->transform());
        EXPECT_TRUE(go->activeInHierarchy());
    }
    // These references turn null when their object is destroyed. The raw pointer c must not be
    // followed after that, so the check goes through the reference.
    const engine::Ref<GameObject> third(c);
    const engine::Ref<GantPool> poolRef(pool);
    // Two of the three fit into the pool and the last released is destroyed. The null is ignored,
    // as the size of 2 shows.
    pool->Release(a);
    pool->Release(b);
    pool->Release(c);
    pool->Release(nullptr);
    Step();
    EXPECT_EQ(pool->pool.size(), 2u);
    EXPECT_FALSE(a->activeInHierarchy()) << "a spare is hidden";
    EXPECT_EQ(third.get(), nullptr) << "the third is destroyed";
    // Spares come back last in, first out: b was released after a.
    EXPECT_EQ(pool->Acquire(), b);
    EXPECT_EQ(pool->Acquire(), a);
    // Both spares are out again, so the pool has to make a new copy.
    GameObject* fresh = pool->Acquire();
    EXPECT_NE(fresh, a);
    EXPECT_NE(fresh, b);
    EXPECT_EQ(fresh->name, "Coin (Clone)") << "a copy of the template";

    // Pools and their root outlive scene loads; destroying a pool forgets it.
    engine::SceneManager::LoadScene("Other");
    Step();
    EXPECT_EQ(pools.GetPool("coins"), pool);
    // An unknown name is accepted without an error.
    pools.DestroyPool("nothing");
    pools.DestroyPool("coins");
    EXPECT_EQ(pools.GetPool("coins"), nullptr);
    pools.CreatePool("a", GameObject::Create("A"), 1);
    pools.CreatePool("b", GameObject::Create("B"), 1);
    pools.DestroyAllPool();
    Step();
    EXPECT_EQ(pools.GetPool("a"), nullptr);
    // Refers to the "coins" pool destroyed by name above, so removing a pool also destroys its
    // object and does not merely drop the name.
    EXPECT_EQ(poolRef.get(), nullptr);
}

// The spin follows elapsed time, while the phase of the bobbing grows by a fixed step each frame.
// At another frame rate the two would drift apart from the numbers here.
TEST_F(UiHelpers, RotationFloatSpinsFiftyDegreesASecondAndBobsAboutItsStart) {
    Start(1080, 1920);
    GameObject* go = GameObject::Create("Badge");
    go->transform()->SetLocalPosition({1, 2, 3});
    auto* spin = go->AddComponent<RotationFloat>();
    spin->isFloat = true;
    Step();
    // The phase is advanced before it is used, so the first frame already has cos(0.03). That puts
    // y at about 2.19991, measured from the start height of 2.
    EXPECT_NEAR(go->transform()->localPosition().y, 2 + std::cos(0.03f) * 0.2f, 1e-5);
    EXPECT_EQ(go->transform()->localPosition().x, 1);
    Step(59);
    EXPECT_NEAR(spin->radian, 0.03f * 60, 1e-4) << "the phase steps per frame";
    const engine::Vector3 e = go->transform()->localRotation().eulerAngles();
    // Sixty frames make one second and thus 50 degrees. Angles are reported from 0 to 360, so -50
    // reads as 310.
    EXPECT_NEAR(e.y, 310, 0.05) << "-50 degrees about its own y axis";
}

TEST_F(UiHelpers, BaseComponentFindsChildrenByPathAndAMissingOneIsAnError) {
    Start(1080, 1920);
    GameObject* screen = engine::Instantiate(engine::Resources::LoadTemplate("Prefabs/TestList"));
    auto* base = screen->AddComponent<BaseComponent>();
    EXPECT_NE(base->GetCompoentWithPath<engine::ScrollRect>("View"), nullptr);
    // The template's Cell is inactive, so lookups by path must reach inactive children too.
    EXPECT_NE(base->GetCompoentWithPath<engine::Text>("Cell/Label"), nullptr);
    engine::Transform* cell = screen->transform()->Find("Cell");
    EXPECT_NE(base->GetCompoentWithParent<engine::Text>(cell, "Label"), nullptr);
    EXPECT_EQ(base->GetCompoentWithPath<engine::Text>("View"), nullptr) << "there, without the component";
    // Adds the component because the child has none. The second call has to return that same one
    // instead of adding another.
    auto* added = base->GetOrAndCompoentWithPath<RotationFloat>("View/Content");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(base->GetOrAndCompoentWithPath<RotationFloat>("View/Content"), added);
    try {
        // A wrong path throws, with the whole path in the message, whereas a child that lacks the
        // component gave null above. Callers can thus tell the two apart.
        base->GetCompoentWithPath<engine::Text>("View/Missing");
        FAIL() << "a missing child is an error";
    } catch (const std::out_of_range& e) {
        EXPECT_NE(std::string(e.what()).find("View/Missing"), std::string::npos) << e.what();
    }
}
