/*
 * Each test drives an engine runtime by hand in steps of a sixtieth of a second, so toast fades,
 * time-outs and hide animations are measured in simulated time. The fixture builds the runtime on
 * a resource folder holding one scene, loads that scene and steps once before the test body runs.
 * A test then asks the AlertManager singleton for alerts, lets frames pass and reads the objects
 * back from the alert canvas. The log capture is made from the runtime's log, so it is dropped
 * before the runtime wherever either is replaced.
 */
#include "TestRuntime.h"
#include "UiResources.h"
// Alerts on the shipped templates: toasts' widths and lifetimes, the loading panel's
// time-out, and the confirmation alerts' buttons and callbacks.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/alert/Alert.h"
#include "framework/alert/AlertLoading.h"
#include "framework/alert/AlertManager.h"
#include "framework/alert/AlertOK.h"
#include "framework/bootstrap/FrameworkConfig.h"
#include "framework/dialog/DialogManager.h"

using namespace VeskoFramework;

namespace {

constexpr double kFrame = 1.0 / 60;

// googletest constructs a new fixture for each test, so no test inherits alerts left open by
// another.
class Alerts : public ::testing::Test {
protected:
    Alerts() {
        engine::RuntimeOptions o = vesko::test::QuietOptions();
        o.resourcesDir = vesko::test::UiResources("alert-res", {"One"});
        rt = std::make_unique<engine::Runtime>(o);
        // The capture is attached before the scene loads, so messages from the load are in it too.
        capture = std::make_unique<engine::LogCapture>(rt->log());
        engine::SceneManager::LoadScene("One");
        Frames(1);
    }
    ~Alerts() override {
        capture.reset();
        rt.reset();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) rt->Step(kFrame);
    }
    // Adding a half before the cast rounds to the nearest frame: 2.05 s is 123 frames and 0.1 s is
    // 6. A bare cast could lose a frame when the division ends just under a whole number.
    void Seconds(double s) { Frames(static_cast<int>(s / kFrame + 0.5)); }
    // Counts the direct children of the alert canvas that carry an Alert component; each
    // comparison adds 0 or 1. Other children, which share the canvas with the toasts, add nothing.
    int Toasts() const {
        engine::Transform* canvas = AlertManager::Instance().AlertCanvas()->transform();
        int n = 0;
        for (int i = 0; i < canvas->childCount(); ++i)
            n += canvas->GetChild(i)->gameObject()->GetComponent<Alert>() != nullptr;
        return n;
    }
    // A null component counts as not shown, so a test that must tell missing from hidden has to
    // check the pointer as well.
    static bool Shown(engine::Component* c) { return c && c->gameObject()->activeInHierarchy(); }

    std::unique_ptr<engine::Runtime> rt;
    std::unique_ptr<engine::LogCapture> capture;
};

// The width is in canvas units; multiplied by the canvas's scaleFactor it becomes screen pixels.
float BubbleWidth(Alert* a) {
    return a->bgImage()->rectTransform()->rect().width;
}

}  // namespace

TEST_F(Alerts, TheToastBubbleIsAtLeast500WideAndAtMostOverHalfTheScreen) {
    AlertManager& alerts = AlertManager::Instance();
    EXPECT_EQ(alerts.AlertCanvas()->sortingOrder, 999);
    EXPECT_GT(alerts.AlertCanvas()->sortingOrder, DialogManager::Instance().DialogCanvas()->sortingOrder);

    Alert* shortOne = alerts.Show("视频播放失败", 1.6f);
    ASSERT_NE(shortOne, nullptr);
    EXPECT_EQ(shortOne->messageText()->text, "视频播放失败");
    EXPECT_FLOAT_EQ(BubbleWidth(shortOne), 500);
    // Kept as a plain number because the loop below replaces the runtime that owns this toast.
    const float height = shortOne->bgImage()->rectTransform()->rect().height;

    // In between, the text's own width.
    Alert* middle = alerts.Show("A middle sized line for a toast", 1.6f);
    const float own = middle->messageText()->preferredWidth();
    // These two lines guard the case itself: a font giving a width outside 500 to 604.8 would turn
    // the next check into a test of one of the limits.
    ASSERT_GT(own, 500);
    ASSERT_LT(own, 604.8f);
    EXPECT_FLOAT_EQ(BubbleWidth(middle), own);
    EXPECT_EQ(Toasts(), 2) << "toasts stand together";

    // A very long text: 0.56 of the screen's width, whatever the screen's pixels. On the
    // portrait reference screen of 1080 pixels that is 604.8; a 540-pixel screen shows the
    // canvas at half scale, and the bubble keeps the same share of it.
    for (int width : {1080, 540}) {
        SCOPED_TRACE(width);
        // The screen size goes in through the options, so each width needs a new runtime. The
        // manager reference and the toasts from above belong to the old one, which is why the loop
        // fetches Instance() again.
        capture.reset();
        rt.reset();
        engine::RuntimeOptions o = vesko::test::QuietOptions();
        o.resourcesDir = vesko::test::UiResources("alert-res", {"One"});
        o.screenWidth = width;
        o.screenHeight = width * 16 / 9;
        rt = std::make_unique<engine::Runtime>(o);
        FrameworkConfig::ReferenceResolution() = {1080, 1920};
        Alert* longOne = AlertManager::Instance().Show(std::string(200, 'W'), 1.6f);
        EXPECT_FLOAT_EQ(BubbleWidth(longOne), 604.8f);
        // Worked through: at 1080 the scale is 1 and 604.8 units are 604.8 pixels; at 540 it is
        // 0.5, giving 302.4 pixels, which is 0.56 x 540.
        EXPECT_FLOAT_EQ(BubbleWidth(longOne) * AlertManager::Instance().AlertCanvas()->scaleFactor(),
                        0.56f * width);
        EXPECT_FLOAT_EQ(longOne->bgImage()->rectTransform()->rect().height, height) << "the height is kept";
    }
}

TEST_F(Alerts, AToastGoesHalfASecondAfterItsTime) {
    // Held through a Ref, because the test asks about the toast after it has been destroyed, when
    // a raw pointer could not be tested.
    engine::Ref<Alert> toast = AlertManager::Instance().Show("hello", 1.6f);
    // The toast is due to go at 1.6 + 0.5 = 2.1 s; the two waits look 0.05 s before and after
    // that.
    Seconds(2.05);
    EXPECT_TRUE(toast) << "still fading at 2.05 s";
    Seconds(0.1);
    EXPECT_FALSE(toast) << "gone by 2.15 s";
    EXPECT_EQ(Toasts(), 0);
}

TEST_F(Alerts, TheLoadingPanelHidesAfterItsTimeOutUnlessHiddenOrShownAgain) {
    AlertManager& alerts = AlertManager::Instance();
    alerts.HideLoading();  // nothing to hide yet
    AlertLoading* panel = alerts.ShowLoading(5);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(Shown(panel));
    EXPECT_FALSE(Shown(panel->loadingText())) << "no message, no text";
    Seconds(4.9);
    EXPECT_TRUE(Shown(panel));
    Seconds(0.2);
    EXPECT_FALSE(Shown(panel));

    // Hidden by hand at 2 s: it stays hidden, and the old time-out does nothing to a
    // panel shown again after it.
    EXPECT_EQ(alerts.ShowLoading(5), panel) << "one panel, reused";
    Seconds(2);
    alerts.HideLoading();
    EXPECT_FALSE(Shown(panel));
    Seconds(2);
    alerts.ShowLoading(5, "A");
    // Counting from the call that began this round, the panel was hidden at 2 s and shown again at
    // 4 s. This wait ends at 7 s, past the old time-out at 5 s and short of the new one at 9 s.
    Seconds(3);
    EXPECT_TRUE(Shown(panel)) << "the first time-out was cancelled";

    // Shown again with another message: the time-out counts from the second call.
    alerts.ShowLoading(5, "B");
    EXPECT_EQ(panel->loadingText()->text, "B");
    EXPECT_TRUE(Shown(panel->loadingText()));
    // "B" came at 7 s on the same count, so the panel is due to hide at 12 s. The checks fall at
    // 9.5 s, when the time-out of "A" would already have struck, and at 12.1 s.
    Seconds(2.5);
    EXPECT_TRUE(Shown(panel)) << "5.5 s after the first call";
    Seconds(2.6);
    EXPECT_FALSE(Shown(panel));
}

TEST_F(Alerts, TheLoadingPanelComesAboveToastsShownBeforeIt) {
    AlertManager& alerts = AlertManager::Instance();
    AlertLoading* panel = alerts.ShowLoading(5);
    alerts.Show("under", 1.6f);
    // Showing the open panel again must move it to the end of the canvas's children, past the
    // toast added in between.
    alerts.ShowLoading(5);
    engine::Transform* canvas = alerts.AlertCanvas()->transform();
    EXPECT_EQ(canvas->GetChild(canvas->childCount() - 1), panel->transform());
}

TEST_F(Alerts, ConfirmationButtonsReachTheirActionsOnceTheAlertHasClosed) {
    AlertManager& alerts = AlertManager::Instance();
    std::vector<std::string> calls;
    auto ok = [&] { calls.push_back("ok"); };
    auto cancel = [&] { calls.push_back("cancel"); };
    struct Case {
        bool withCancel;
        const char* press;  // "ok", "cancel" or "close"
        std::vector<std::string> expected;
    };
    // Closing an alert that has only an OK button calls nothing, while closing one with two
    // buttons counts as a cancel.
    const Case cases[] = {{false, "ok", {"ok"}},
                          {false, "close", {}},
                          {true, "ok", {"ok"}},
                          {true, "cancel", {"cancel"}},
                          {true, "close", {"cancel"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.withCancel ? "ok+cancel " : "ok ") + c.press);
        calls.clear();
        AlertOK* a = c.withCancel ? alerts.AlertOkAndCancel("sure?", ok, cancel) : alerts.AlertOK("done", ok);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->messageText->text, c.withCancel ? "sure?" : "done");
        // The template holds two OK buttons: okBtn stands alone, okBtn1 stands beside cancelBtn.
        // Just one of them is shown at a time.
        EXPECT_EQ(Shown(a->okBtn.get()), !c.withCancel);
        EXPECT_EQ(Shown(a->okBtn1.get()), c.withCancel);
        EXPECT_EQ(Shown(a->cancelBtn.get()), c.withCancel);
        EXPECT_EQ(a->transform()->parent(), alerts.AlertCanvas()->transform());
        Seconds(0.5);
        engine::Button* button = std::string(c.press) == "close"    ? a->CloseButton.get()
                                 : std::string(c.press) == "cancel" ? a->cancelBtn.get()
                                 : c.withCancel                     ? a->okBtn1.get()
                                                                    : a->okBtn.get();
        ASSERT_NE(button, nullptr);
        button->Press();
        EXPECT_TRUE(calls.empty()) << "not before the hide animation";
        Seconds(0.5);
        EXPECT_EQ(calls, c.expected);
        // The next round depends on this: while a confirmation alert is open, a request for
        // another from the same template returns null.
        EXPECT_FALSE(DialogManager::Instance().HasDialog());
    }
}

TEST_F(Alerts, OneConfirmationAlertAtATimeFromTheTemplateOfTheOrientation) {
    AlertManager& alerts = AlertManager::Instance();
    EXPECT_EQ(alerts.GetPath(), "Prefabs/CW_LSAlertOK");
    FrameworkConfig::ReferenceResolution() = {1080, 1920};
    EXPECT_EQ(alerts.GetPath(), "Prefabs/CW_PAlertOK");
    ASSERT_NE(alerts.AlertOK("first", nullptr), nullptr);
    EXPECT_TRUE(DialogManager::Instance().HasDialog("Prefabs/CW_PAlertOK"));
    // The template path identifies the dialog, so the second alert is refused although it comes
    // from a different method and has other buttons.
    EXPECT_EQ(alerts.AlertOkAndCancel("second", nullptr, nullptr), nullptr);
    EXPECT_TRUE(capture->Contains("Dialog already exists\xEF\xBC\x8Cpath:Prefabs/CW_PAlertOK"));
    // A path set here wins over the choice by orientation.
    FrameworkConfig::FMAlertOKPath() = "Prefabs/Custom";
    EXPECT_EQ(alerts.GetPath(), "Prefabs/Custom");
}

TEST_F(Alerts, TitleAndButtonLabelsCanBeSet) {
    AlertOK* a = AlertManager::Instance().AlertOkAndCancel("m", nullptr, nullptr);
    ASSERT_NE(a, nullptr);
    a->SetTitleText("Title");
    a->SetOKBtnTitle("Yes");
    a->SetCancelBtnTitle("No");
    EXPECT_EQ(a->titleText->text, "Title");
    // The label is looked up as the button's first child, so a template with another child order
    // would break this helper.
    auto label = [](engine::Button* b) {
        return b->transform()->GetChild(0)->gameObject()->GetComponent<engine::Text>()->text;
    };
    EXPECT_EQ(label(a->okBtn.get()), "Yes");
    // One call labels both OK buttons, including the one that is hidden, so the title holds for
    // either layout.
    EXPECT_EQ(label(a->okBtn1.get()), "Yes");
    EXPECT_EQ(label(a->cancelBtn.get()), "No");
    a->IsShowTitle(false);
    EXPECT_FALSE(Shown(a->titleText.get()));
}
