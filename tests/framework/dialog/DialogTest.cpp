/*
 * Drives dialogs through DialogManager on a runtime stepped at 60 frames a second, with panels
 * loaded from small JSON prefabs that the fixture writes. Create shows a dialog at once, while Add
 * and Open go through a queue that shows its head when it can. Close hands the dialog's Result to
 * the callback, either directly or after the hide animations, and the fixture's recorder notes it
 * in closed. The tests then compare that list, the children of the dialog canvas and the manager's
 * own state. Time passes only when a test steps frames, so the waits are exact.
 */
#include "TestRuntime.h"
#include "UiResources.h"
// The dialog manager: dialogs shown at once and from the queue, duplicate paths, masks and
// their clicks, the scale animations and the longest hide deciding when the callback runs.

#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Reflect.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "framework/bootstrap/FrameworkConfig.h"
#include "framework/dialog/DialogFix.h"
#include "framework/dialog/DialogManager.h"
#include "framework/dialog/DialogShowHideScaleAnim.h"
#include "framework/dialog/UIMask.h"
#include "framework/dialog/UIResult.h"

using namespace VeskoFramework;

// A panel that answers Yes from its own button.
class YesDialog : public Dialog {
    VESKO_TYPE(YesDialog, Dialog)
public:
    static void Reflect(engine::TypeBuilder<YesDialog>&) {}
    // Stores the parameter after passing it to the base, so a test can check what Create handed
    // over.
    void Init(const std::any& param) override {
        Dialog::Init(param);
        seen = param;
    }
    // Counts its calls, so a test can tell a single call from none or several.
    void ShowAnimEnd() override { ++shown; }
    // Result has to be set before Close, which passes it on to the callback; true lets the hide
    // animation play first.
    void Answer() {
        Result = UIResult::Yes;
        Close(true);
    }
    std::any seen;
    int shown = 0;
};
VESKO_REGISTER(YesDialog);

namespace {

constexpr double kFrame = 1.0 / 60;

// Builds a prefab of one object. The components text is pasted in as it stands, so it must be
// empty or a valid JSON list body without the brackets. The 600 by 400 panel leaves the screen
// corners free, which the mask test taps.
std::string Panel(const std::string& name, const std::string& components) {
    return R"({"objects": [{"name": ")" + name +
           R"(", "rect": true, "layer": 5, "transform": {"sizeDelta": [600, 400]}, "components": [)" +
           components + "]}]}";
}

// No durations are given, so the defaults apply. The waits in the tests depend on them: growth
// must end between 0.2 and 0.45 s, the shrink between 0.2 and 0.35 s.
const std::string kScale = R"({"type": "DialogShowHideScaleAnim"})";

class Dialogs : public ::testing::Test {
protected:
    Dialogs() {
        // The Scaled prefab refers to YesDialog by name, so the type must be registered before
        // that prefab is loaded.
        vesko::test::RegisterTypes<YesDialog>();
        engine::RuntimeOptions o = vesko::test::QuietOptions();
        o.resourcesDir = vesko::test::UiResources(
            "dialog-res", {"One", "Two"},
            {{"TestDialogs/Plain.prefab.json", Panel("Plain", "")},
             {"TestDialogs/Other.prefab.json", Panel("Other", "")},
             {"TestDialogs/Scaled.prefab.json", Panel("Scaled", R"({"type": "YesDialog"}, )" + kScale)},
             {"TestDialogs/TwoHides.prefab.json",
              Panel("TwoHides", R"({"type": "DialogShowHideScaleAnim", "fields": {"durationOut": 0.3}},
                                   {"type": "DialogShowHideScaleAnim", "fields": {"durationOut": 0.5}})")}});
        rt = std::make_unique<engine::Runtime>(o);
        capture = std::make_unique<engine::LogCapture>(rt->log());
        engine::SceneManager::LoadScene("One");
        Frames(1);
        // Created after the frame that completes the scene load, so it belongs to scene One and is
        // not swept away by that load. Tap relies on it to deliver pointer events.
        engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
    }
    // The runtime is torn down in the body, while closed still exists. Members are destroyed in
    // reverse order of declaration, so closed, which the callbacks write to, would otherwise go
    // before the runtime.
    ~Dialogs() override {
        capture.reset();
        rt.reset();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) rt->Step(kFrame);
    }
    // Adding 0.5 rounds to the nearest frame: 0.15 s is 9 frames even if the division gives
    // slightly less than 9.
    void Seconds(double s) { Frames(static_cast<int>(s / kFrame + 0.5)); }
    // Press and release are fed in separate frames, so the event system sees the button down
    // before it sees it up, as with a real tap.
    void Tap(engine::Vector2 at) {
        for (auto type : {engine::InputEvent::Type::PointerDown, engine::InputEvent::Type::PointerUp}) {
            engine::InputEvent e;
            e.type = type;
            e.position = at;
            rt->input().Feed(e);
            Frames(1);
        }
    }
    // The names of the dialog canvas's children, bottom to top.
    std::vector<std::string> OnCanvas() const {
        std::vector<std::string> names;
        engine::Transform* canvas = DialogManager::Instance().DialogCanvas()->transform();
        for (int i = 0; i < canvas->childCount(); ++i)
            names.push_back(canvas->GetChild(i)->gameObject()->name);
        return names;
    }
    // A callback that records its call under `name`.
    DialogCallback Record(const std::string& name) {
        // The name is copied into the callback, since the argument is gone when the dialog closes.
        // The boxed result is written as its number, 0 for None and 3 for Yes, so a Yes under "d"
        // reads "d=3".
        return [this, name](const std::any& r) {
            closed.push_back(name + "=" + std::to_string(int(ToUIResult(r))));
        };
    }

    std::unique_ptr<engine::Runtime> rt;
    std::unique_ptr<engine::LogCapture> capture;
    std::vector<std::string> closed;
};

}  // namespace

TEST_F(Dialogs, ASecondDialogOfAnOpenPathIsRefusedUntilTheFirstHasClosed) {
    DialogManager& m = DialogManager::Instance();
    Dialog* first = m.Create("TestDialogs/Plain", Record("first"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->DialogPath, "TestDialogs/Plain");
    // A refusal is a null return and a log line, not an exception. The path stays taken until the
    // first dialog has closed.
    EXPECT_EQ(m.Create("TestDialogs/Plain", Record("second")), nullptr);
    EXPECT_TRUE(capture->Contains("Dialog already exists\xEF\xBC\x8Cpath:TestDialogs/Plain"));
    // The refused request made no mask of its own: one mask, one panel.
    EXPECT_EQ(OnCanvas(), (std::vector<std::string>{"CW_UIMask (Clone)", "Plain (Clone)"}));
    EXPECT_TRUE(m.HasDialog("TestDialogs/Plain"));

    first->Close(false);
    // Gives the destroyed panel and mask a frame to leave the canvas before its children are
    // listed.
    Frames(1);
    EXPECT_EQ(closed, (std::vector<std::string>{"first=0"}));
    EXPECT_FALSE(m.HasDialog());
    EXPECT_TRUE(OnCanvas().empty());
    EXPECT_NE(m.Create("TestDialogs/Plain", Record("third")), nullptr);
}

TEST_F(Dialogs, QueuedRequestsShowOneAtATimeInOrder) {
    DialogManager& m = DialogManager::Instance();
    m.Add("TestDialogs/Plain", Record("A"));
    EXPECT_FALSE(m.HasDialog()) << "Add alone shows nothing";
    EXPECT_TRUE(m.NeedTryOpen("TestDialogs/Plain"));
    // Open queues its request and then tries the queue. Plain, added earlier, is the head and
    // shows; Other moves up to be the next head, which is what NeedTryOpen reports.
    m.Open("TestDialogs/Other", std::any(7), Record("B"));
    EXPECT_TRUE(m.HasDialog("TestDialogs/Plain"));
    EXPECT_FALSE(m.HasDialog("TestDialogs/Other"));
    EXPECT_TRUE(m.NeedTryOpen("TestDialogs/Other"));
    EXPECT_FALSE(m.NeedTryOpen("TestDialogs/Plain")) << "only the head counts";

    // A dialog created at once and closed while A shows lets the next request show, on top.
    Dialog* now = m.Create("TestDialogs/Scaled", Record("now"));
    ASSERT_NE(now, nullptr);
    // This dialog did not come from the queue, but its close still tries the queue, so Other opens
    // although Plain is still showing.
    now->Close(false);
    ASSERT_TRUE(m.HasDialog("TestDialogs/Other"));
    EXPECT_TRUE(m.HasDialog("TestDialogs/Plain"));
    EXPECT_EQ(closed, (std::vector<std::string>{"now=0"}));

    // Any close ends the showing queued entry: A's close forgets Other's, and nothing is left to show.
    m.Dialogs.at("TestDialogs/Plain")->Close(false);
    m.Dialogs.at("TestDialogs/Other")->Close(false);
    EXPECT_EQ(closed, (std::vector<std::string>{"now=0", "A=0", "B=0"}));
    EXPECT_FALSE(m.openData().has_value());
    EXPECT_TRUE(m.panelsQueue().empty());
}

TEST_F(Dialogs, ClosingTheShownRequestRunsItsCallbackBeforeTheNextShows) {
    DialogManager& m = DialogManager::Instance();
    // Records whether the second dialog was open at the moment of the callback; to_string turns
    // the bool into 0 or 1. The 0 expected below means that the callback ran first.
    m.Open("TestDialogs/Plain", [&](const std::any&) {
        closed.push_back("A closed, B open: " + std::to_string(m.HasDialog("TestDialogs/Other")));
    });
    m.Open("TestDialogs/Other", Record("B"));
    // No frame is stepped after this, so both the callback and the showing of Other must happen
    // within the Close call.
    m.Dialogs.at("TestDialogs/Plain")->Close(false);
    EXPECT_EQ(closed, (std::vector<std::string>{"A closed, B open: 0"}));
    EXPECT_TRUE(m.HasDialog("TestDialogs/Other"));
}

TEST_F(Dialogs, MasksBlockTouchesAndCloseOnlyWhenAskedTo) {
    struct Case {
        PanelMaskMode mode;
        bool touchEnable;
        bool closes;
        int masks;
    };
    // The columns are the mode, touchEnable, whether a tap in the corner closes the dialog, and
    // the number of masks. Turning touchEnable off keeps the mask but stops the tap from closing.
    const Case cases[] = {{PanelMaskMode::Block, true, false, 1},
                          {PanelMaskMode::ClickDisappear, true, true, 1},
                          {PanelMaskMode::ClickDisappear, false, false, 1},
                          {PanelMaskMode::None, true, false, 0}};
    for (const Case& c : cases) {
        // The last digit of the trace is touchEnable and the digits before it are the mode.
        SCOPED_TRACE(static_cast<int>(c.mode) * 10 + c.touchEnable);
        closed.clear();
        // A control behind the dialog: a mask keeps the tap from reaching it.
        engine::GameObject* behind = engine::GameObject::Create("Behind");
        behind->AddComponent<engine::RectTransform>();
        // Attached before the dialog is created, so the dialog and its mask come later among the
        // canvas's children and lie above it.
        behind->transform()->SetParent(DialogManager::Instance().DialogCanvas()->transform(), false);
        // The cast relies on the RectTransform added above having become the object's transform.
        auto* rect = static_cast<engine::RectTransform*>(behind->transform());
        // Anchors from 0,0 to 1,1 with no offset stretch the control over the whole canvas, so a
        // tap in a corner hits it unless a mask is in the way.
        rect->SetLayout({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        behind->AddComponent<engine::Image>()->raycastTarget = true;
        int pressed = 0;
        behind->AddComponent<engine::Button>()->onClick.AddListener([&] { ++pressed; });

        // Held as a Ref because in the closing case the dialog is gone before it is tested again
        // below.
        engine::Ref<Dialog> d =
            DialogManager::Instance().Create("TestDialogs/Scaled", {}, c.mode, Record("d"));
        ASSERT_TRUE(d);
        d->touchEnable = c.touchEnable;
        EXPECT_EQ(d->mask != nullptr, c.masks == 1);
        // Lets the growth finish before the tap; the same wait after the tap covers the shrink, so
        // the callback has run by the time closed is checked.
        Seconds(0.5);
        Tap({40, 40});  // a corner: the mask, not the panel in the middle
        Seconds(0.5);
        EXPECT_EQ(!closed.empty(), c.closes);
        // The button behind is pressed exactly when there is no mask, whatever touchEnable says.
        EXPECT_EQ(pressed, c.masks == 0 ? 1 : 0);
        if (d && !d->closed()) d->Close(false);
        // The click listener holds pressed, a local of this pass, by reference, so the control is
        // removed before the pass ends.
        engine::Destroy(behind);
        Frames(1);
        EXPECT_TRUE(OnCanvas().empty()) << "the mask goes with its dialog";
    }
}

TEST_F(Dialogs, TheScaleEffectGrowsTheDialogAndTheCallbackWaitsForTheShrink) {
    // The cast holds because the Scaled prefab carries a YesDialog, and that component is the one
    // Create returns.
    YesDialog* d = static_cast<YesDialog*>(
        DialogManager::Instance().Create("TestDialogs/Scaled", std::any(5), Record("d")));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(std::any_cast<int>(d->seen), 5);
    engine::Transform* t = d->transform();
    // The scale is already 0 when Create returns, so the panel is not seen at full size before the
    // growth begins.
    EXPECT_FLOAT_EQ(t->localScale().x, 0);
    Seconds(0.2);
    EXPECT_GT(t->localScale().x, 0.2f);
    EXPECT_EQ(d->shown, 0);
    // Brings the total to 0.45 s, past the end of the growth.
    Seconds(0.25);
    EXPECT_FLOAT_EQ(t->localScale().x, 1);
    EXPECT_EQ(d->shown, 1) << "ShowAnimEnd once, when the growth ends";

    d->Answer();
    Seconds(0.2);
    EXPECT_TRUE(closed.empty()) << "still shrinking";
    EXPECT_LT(t->localScale().x, 1);
    // 0.35 s after the answer the shrink is over and the callback has run.
    Seconds(0.15);
    EXPECT_EQ(closed, (std::vector<std::string>{"d=3"})) << "the boxed Yes, after the shrink";

    // Without the animation the dialog goes at once, with no Result set: None.
    Dialog* again = DialogManager::Instance().Create("TestDialogs/Scaled", Record("again"));
    // The same path can be opened again because the first dialog has closed, and without animation
    // the callback has run when Close returns.
    again->Close(false);
    EXPECT_EQ(closed.back(), "again=0");
}

TEST_F(Dialogs, TheLongestHideDecidesWhenTheCallbackRuns) {
    Dialog* d = DialogManager::Instance().Create("TestDialogs/TwoHides", Record("d"));
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->showHideEffects().size(), 2u);
    // Lets the growth end first, so the times below are counted from the start of the hide alone.
    Seconds(0.5);
    d->Close(true);
    // At 0.4 s the 0.3 s effect is over but the 0.5 s one is not, so the callback must still wait;
    // 0.15 s later, at 0.55 s, both have ended.
    Seconds(0.4);
    EXPECT_TRUE(closed.empty());
    Seconds(0.15);
    EXPECT_EQ(closed, (std::vector<std::string>{"d=0"}));
}

TEST_F(Dialogs, AMissingTemplateIsAnErrorAndItsMaskStays) {
    try {
        DialogManager::Instance().Create("TestDialogs/Nowhere", nullptr);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "not find dialog TestDialogs/Nowhere");
    }
    // The mask is made before the template is looked up, so the exception leaves it on the canvas,
    // while the path is not entered among the open dialogs.
    EXPECT_EQ(OnCanvas(), (std::vector<std::string>{"CW_UIMask (Clone)"}));
    EXPECT_FALSE(DialogManager::Instance().HasDialog());
}

TEST_F(Dialogs, ADialogThatLeavesWithItsSceneFreesItsPath) {
    engine::GameObject* holder = engine::GameObject::Create("Holder");
    holder->AddComponent<engine::Canvas>();
    DialogManager& m = DialogManager::Instance();
    // Shown under a parent in the current scene instead of the manager's canvas, which survives
    // loads. That is what lets the scene change take the dialog away without a Close.
    ASSERT_NE(m.Create("TestDialogs/Plain", {}, holder->transform(), Record("scene")), nullptr);
    engine::SceneManager::LoadScene("Two");
    Frames(2);
    // The manager must forget a dialog that was destroyed rather than closed, or its path would be
    // refused from then on.
    EXPECT_FALSE(m.HasDialog("TestDialogs/Plain"));
    EXPECT_TRUE(closed.empty()) << "nobody answered it";
    // The canvas survives the load; the dialog can be shown again.
    ASSERT_NE(m.DialogCanvas(), nullptr);
    EXPECT_EQ(m.DialogCanvas()->sortingOrder, 99);
    EXPECT_NE(m.Create("TestDialogs/Plain", nullptr), nullptr);
}

TEST_F(Dialogs, TheReferenceScaleFollowsTheConfiguredResolution) {
    struct Case {
        engine::Vector2 reference;
        float scale;
    };
    // The scale is the shorter side over 1080, which for these sizes equals the longer side over
    // 1920: 720 / 1080 = 0.6667. Swapping width and height changes nothing. The tolerance covers
    // the rounding of two thirds to four digits.
    for (const Case& c : {Case{{1920, 1080}, 1}, Case{{1080, 1920}, 1}, Case{{1280, 720}, 0.6667f},
                          Case{{720, 1280}, 0.6667f}, Case{{3840, 2160}, 2}}) {
        FrameworkConfig::ReferenceResolution() = c.reference;
        EXPECT_NEAR(DialogFix::GetScale(), c.scale, 1e-4) << c.reference.x << "x" << c.reference.y;
    }
    // A dialog with a DialogFix but no scale effect takes the scale at once; with the
    // effect, the growth ends on it.
    FrameworkConfig::ReferenceResolution() = {1280, 720};
    Dialog* fixed = DialogManager::Instance().Create("TestDialogs/Plain", nullptr);
    // Added after the dialog is shown, and no frame is stepped before the check, so adding the
    // component must itself set the scale.
    fixed->gameObject()->AddComponent<DialogFix>();
    EXPECT_NEAR(fixed->transform()->localScale().x, 0.6667f, 1e-4);
}
