// Scripted input and the pointer and key state each frame sees; language from the locale.

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "engine/core/Application.h"
#include "engine/core/Input.h"

using namespace engine;

TEST(InputTest, ScriptedEventsArriveInTheFrameTheirTimeIsReached) {
    Runtime rt(enginetest::QuietOptions());
    // Times are seconds of game time, and two events may share one. Text after # is ignored.
    rt.input().AddScript(
        ParseInputScript("# press, drag, release\n"
                         "0.05 down 100 200\n"
                         "0.10 move 150 260   # dragging\n"
                         "0.10 key Escape down\n"
                         "0.15 up 150 260\n",
                         "drag.txt"));
    // A copy of what one frame saw. Input answers for the current frame only, so the values must
    // be saved before the next step.
    struct Seen {
        bool down, held, up, esc;
        Vector3 pos;
        int touches;
        TouchPhase phase;
    };
    std::vector<Seen> frames;
    for (int i = 0; i < 4; ++i) {
        // The steps reach 0.05, 0.10, 0.15 and 0.20 s: the press falls in frame 0, the move and
        // the key in frame 1, the release in frame 2 and nothing in frame 3.
        rt.Step(0.05);
        // The phase is read only when there is a touch, since GetTouch throws on an index that
        // does not exist.
        frames.push_back({Input::GetMouseButtonDown(0), Input::GetMouseButton(0), Input::GetMouseButtonUp(0),
                          Input::GetKeyDown("Escape"), Input::mousePosition(), Input::touchCount(),
                          Input::touchCount() ? Input::GetTouch(0).phase : TouchPhase::Canceled});
    }
    EXPECT_TRUE(frames[0].down && frames[0].held && !frames[0].up);
    EXPECT_EQ(frames[0].pos, Vector3(100, 200, 0));
    EXPECT_TRUE(!frames[1].down && frames[1].held && frames[1].esc);
    EXPECT_EQ(frames[0].phase, TouchPhase::Began);
    EXPECT_EQ(frames[1].phase, TouchPhase::Moved);
    // The touch is still reported in the frame of its release, although the button no longer
    // counts as held there; it is gone one frame later.
    EXPECT_EQ(frames[2].phase, TouchPhase::Ended);
    EXPECT_EQ(frames[3].touches, 0);
    EXPECT_THROW(Input::GetTouch(0), std::out_of_range);
    EXPECT_EQ(frames[1].pos, Vector3(150, 260, 0));
    EXPECT_TRUE(frames[2].up && !frames[2].held);
    EXPECT_FALSE(frames[3].up || frames[3].down || frames[3].esc) << "edges last one frame";
    // The script never releases the key, so it stays held after its down edge has passed.
    EXPECT_TRUE(Input::GetKey("Escape"));
}

TEST(InputTest, BadScriptLinesNameFileAndLine) {
    struct Case {
        const char* text;
        const char* fragment;
    };
    for (Case c : {Case{"0.1 tap 1 2", "s.txt:1: unknown event kind 'tap'"},
                   Case{"0.1 down 1\n", "s.txt:1: expected '<x> <y>'"},
                   Case{"0.2 down 1 2\n0.1 up 1 2", "s.txt:2: events must be in time order"},
                   Case{"soon down 1 2", "s.txt:1: bad time 'soon'"},
                   Case{"0.1 key A sideways", "s.txt:1: expected 'key <name> down|up'"},
                   Case{"0.1 up 1 2 3", "s.txt:1: unexpected '3'"}}) {
        try {
            ParseInputScript(c.text, "s.txt");
            // Reached only if the parser accepted the text. An exception of another type is not
            // caught here and fails the test as well.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
        }
    }
}

TEST(InputTest, SystemLanguageComesFromTheLocaleOrItsName) {
    struct Case {
        const char* text;
        SystemLanguage expected;
    };
    // The encoding after the point plays no part, and the region decides between the two Chinese
    // variants. "C" counts as English, a plain language name works too, and an unmatched locale
    // gives Unknown.
    for (Case c :
         {Case{"zh_CN.UTF-8", SystemLanguage::ChineseSimplified},
          Case{"zh_TW", SystemLanguage::ChineseTraditional}, Case{"en_US.UTF-8", SystemLanguage::English},
          Case{"C", SystemLanguage::English}, Case{"ja_JP", SystemLanguage::Japanese},
          Case{"Korean", SystemLanguage::Korean}, Case{"xx_YY", SystemLanguage::Unknown}})
        EXPECT_EQ(ParseSystemLanguage(c.text), c.expected) << c.text;
    auto o = enginetest::QuietOptions();
    // Setting the option keeps the result independent of the machine's own locale.
    o.systemLanguage = "zh_CN";
    Runtime rt(o);
    EXPECT_EQ(Application::systemLanguage(), SystemLanguage::ChineseSimplified);
    LogCapture log(rt.log());
    Application::OpenURL("https://example.invalid/policy");
    // With these options the request shows up in the log, where the test can read it.
    EXPECT_TRUE(log.Contains("Application.OpenURL: https://example.invalid/policy"));
}
