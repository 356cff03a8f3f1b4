// The animator: a controller from data, trigger-driven transitions, exit times,
// keyframed transform and colour clips, clip events and clip ends.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/tween/ColorTarget.h"

namespace enginetest {

// Receives the clips' events through SendMessage, and has a colour.
class AnimReceiver : public engine::Behaviour, public engine::ColorTarget {
    VESKO_TYPE(AnimReceiver, engine::Behaviour)
public:
    // Points at the running test's list. The handlers write through it unchecked, so events may
    // reach an AnimReceiver only between the fixture's SetUp and TearDown.
    static std::vector<std::string>* journal;
    engine::Color color = engine::Color::white();
    static void Reflect(engine::TypeBuilder<AnimReceiver>& t) {
        // The strings are the "function" names in the clips of kBoss, and the parameter types
        // follow the events' data: OnHitPeak takes the "string", Footstep the "int".
        t.Method("OnHitPeak", &AnimReceiver::OnHitPeak).Method("Footstep", &AnimReceiver::Footstep);
    }
    void OnHitPeak(const std::string& text) { journal->push_back("peak:" + text); }
    void Footstep(int foot) { journal->push_back("step:" + std::to_string(foot)); }
    engine::Color GetColor() const override { return color; }
    void SetColor(engine::Color c) override { color = c; }
};
std::vector<std::string>* AnimReceiver::journal = nullptr;
VESKO_REGISTER(AnimReceiver);

}  // namespace enginetest

namespace engine {
namespace {

using Json = nlohmann::ordered_json;
using enginetest::AnimReceiver;

RuntimeOptions Quiet(const std::filesystem::path& resources = {}) {
    RuntimeOptions o;
    o.console = false;
    o.resourcesDir = resources;
    return o;
}

// A boss: idles with a breathing scale, is hit (a jump up and back with an event at its
// peak, back to idle at its end), can win (a looping colour flash with footsteps).
const char* kBoss = R"({
  "parameters": [{"name": "Hit", "type": "Trigger"}, {"name": "Win", "type": "Trigger"},
                 {"name": "Angry", "type": "Bool"}, {"name": "Level", "type": "Int", "default": 1},
                 {"name": "Speed", "type": "Float"}],
  "clips": [
    {"name": "Idle", "loop": true, "curves": [{"property": "localScale",
       "keys": [{"time": 0, "value": [1, 1, 1]}, {"time": 0.5, "value": [1.1, 1.1, 1.1]}, {"time": 1, "value": [1, 1, 1]}]}]},
    {"name": "Hit", "curves": [{"path": "Body", "property": "localPosition.y",
       "keys": [{"time": 0, "value": 0}, {"time": 0.25, "value": 1}, {"time": 0.5, "value": 0}]}],
     "events": [{"time": 0.25, "function": "OnHitPeak", "string": "ouch"}]},
    {"name": "Win", "loop": true, "length": 0.4, "curves": [{"property": "color",
       "keys": [{"time": 0, "value": [1, 1, 1, 1]}, {"time": 0.4, "value": [1, 0, 0, 0.5]}]}],
     "events": [{"time": 0, "function": "Footstep", "int": 1}, {"time": 0.2, "function": "Footstep", "int": 2}]},
    {"name": "Run", "length": 1, "curves": []}
  ],
  "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Hit", "clip": "Hit"}, {"name": "Win", "clip": "Win"},
             {"name": "Run", "clip": "Run"}, {"name": "Rage"}, {"name": "Boss2"}],
  "defaultState": "Idle",
  "transitions": [
    {"from": "Any", "to": "Hit", "conditions": [{"parameter": "Hit", "mode": "If"}], "canTransitionToSelf": false},
    {"from": "Hit", "to": "Idle", "hasExitTime": true, "exitTime": 1},
    {"from": "Idle", "to": "Win", "conditions": [{"parameter": "Win", "mode": "If"}]},
    {"from": "Idle", "to": "Run", "conditions": [{"parameter": "Speed", "mode": "Greater", "threshold": 0.5}]},
    {"from": "Idle", "to": "Rage", "conditions": [{"parameter": "Angry", "mode": "If"}, {"parameter": "Level", "mode": "Less", "threshold": 3}]},
    {"from": "Idle", "to": "Boss2", "conditions": [{"parameter": "Level", "mode": "Equals", "threshold": 4}]},
    {"from": "Run", "to": "Idle", "conditions": [{"parameter": "Speed", "mode": "Less", "threshold": 0.5}], "duration": 0.5}
  ]
})";

class AnimatorTest : public ::testing::Test {
protected:
    static constexpr double kDt = 0.05;
    // Members are built in the order declared: the Runtime before the objects created in it, and
    // boss before the components added to it.
    Runtime rt{Quiet()};
    std::vector<std::string> journal;
    GameObject* boss = GameObject::Create("Boss");
    GameObject* body = GameObject::Create("Body");
    AnimReceiver* receiver = boss->AddComponent<AnimReceiver>();
    Animator* animator = boss->AddComponent<Animator>();

    void SetUp() override {
        AnimReceiver::journal = &journal;
        body->transform()->SetParent(boss->transform());
        animator->SetController(AnimatorController::FromJson(Json::parse(kBoss), "boss"));
        // Clip ends go into the same list as the clip events, so the tests check the order between
        // the two as well.
        animator->onClipEnd.AddListener([this](std::string state) { journal.push_back("end:" + state); });
    }
    void TearDown() override { AnimReceiver::journal = nullptr; }
    void Play(double seconds) {
        // Adding 0.5 rounds to the nearest step count: 0.6 / 0.05 comes out just under 12 in
        // floating point, and cutting it off would run 11 steps.
        for (int i = 0, n = static_cast<int>(seconds / kDt + 0.5); i < n; ++i) rt.Step(kDt);
    }
};

TEST_F(AnimatorTest, TriggerStartsTheHitWhoseEventsAndEndLeadBackToIdle) {
    Play(0.25);
    EXPECT_EQ(animator->GetCurrentStateName(), "Idle");
    EXPECT_NEAR(boss->transform()->localScale().x, 1.05f, 1e-4f);

    animator->SetTrigger("Hit");
    // This step takes the transition and leaves the hit at its time 0; otherwise the next 0.25 s
    // would not end exactly on the peak.
    Play(kDt);
    EXPECT_EQ(animator->GetCurrentStateName(), "Hit");
    Play(0.25);  // 0.25 s into the hit: its peak, and the event there
    EXPECT_NEAR(body->transform()->localPosition().y, 1.f, 1e-4f);
    EXPECT_EQ(journal, (std::vector<std::string>{"peak:ouch"}));
    Play(0.25);
    EXPECT_EQ(journal, (std::vector<std::string>{"peak:ouch", "end:Hit"}));
    EXPECT_EQ(animator->GetCurrentStateName(), "Idle");  // the exit time at the clip's end
    EXPECT_EQ(body->transform()->localPosition().y, 0.f);
    // The trigger was used up: the hit does not play again (the idle loops on).
    journal.clear();
    // Twenty steps make one pass of the one-second idle clip, so one "end:Idle" is due; a repeated
    // hit would add "peak:ouch" to the list.
    Play(1);
    EXPECT_EQ(animator->GetCurrentStateName(), "Idle");
    EXPECT_EQ(journal, (std::vector<std::string>{"end:Idle"}));
    // A trigger set and reset before the animator looks is never seen.
    animator->SetTrigger("Hit");
    animator->ResetTrigger("Hit");
    Play(kDt);
    EXPECT_EQ(animator->GetCurrentStateName(), "Idle");
}

TEST_F(AnimatorTest, ConditionsOnBoolIntAndFloatParameters) {
    struct Case {
        std::function<void(Animator*)> set;
        const char* state;
    };
    // The cases sit on or near a threshold. Level 3 fails "Less than 3", and Rage stays out of
    // reach although Angry is true, because both conditions of that transition must hold. Rage and
    // Boss2 have no clip, which a state is allowed.
    const Case cases[] = {
        {[](Animator* a) { a->SetFloat("Speed", 0.5f); }, "Idle"},  // Greater is strict
        {[](Animator* a) { a->SetFloat("Speed", 0.6f); }, "Run"},
        {[](Animator* a) { a->SetBool("Angry", true); }, "Rage"},  // Level 1 < 3
        {[](Animator* a) { a->SetBool("Angry", true), a->SetInteger("Level", 3); }, "Idle"},
        {[](Animator* a) { a->SetInteger("Level", 4); }, "Boss2"},
    };
    for (const Case& c : cases) {
        // Play forces the state back to Idle wherever the last case led, and the three setters
        // undo its parameters, so the cases do not depend on their order.
        animator->Play("Idle");
        animator->SetFloat("Speed", 0);
        animator->SetBool("Angry", false);
        animator->SetInteger("Level", 1);
        c.set(animator);
        Play(kDt);
        EXPECT_EQ(animator->GetCurrentStateName(), c.state);
    }
    // Still the value from the last case, since the loop resets parameters only at the start of a
    // case.
    EXPECT_EQ(animator->GetInteger("Level"), 4);
    LogCapture log(rt.log());
    // Hit exists but is a Trigger, and Missing does not exist. Both calls are expected to log and
    // carry on; an exception would fail the test.
    animator->SetBool("Hit", true);
    animator->SetTrigger("Missing");
    EXPECT_TRUE(log.Contains("Animator.SetBool: parameter 'Hit' is a Trigger"));
    EXPECT_TRUE(log.Contains("Animator.SetTrigger: parameter 'Missing' does not exist"));
}

TEST_F(AnimatorTest, LoopingColourClipFiresItsEventsAndEndEveryLoopAndCrossFadesOut) {
    animator->SetTrigger("Win");
    Play(kDt);
    EXPECT_EQ(animator->GetCurrentStateName(), "Win");
    // Half of the 0.4 s clip: green is halfway from 1 to 0, alpha halfway from 1 to 0.5.
    Play(0.2);
    EXPECT_NEAR(receiver->color.g, 0.5f, 1e-4f);
    EXPECT_NEAR(receiver->color.a, 0.75f, 1e-4f);
    Play(0.6);  // 0.8 s in: two loops
    // By time in the state: step:1 at 0, step:2 at 0.2, the end at 0.4 together with the next
    // loop's step:1, step:2 at 0.6, then the end at 0.8 and step:1 again. At the seam the end
    // comes before the event at time 0.
    EXPECT_EQ(journal, (std::vector<std::string>{"step:1", "step:2", "end:Win", "step:1", "step:2", "end:Win",
                                                 "step:1"}));
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo().normalizedTime, 2.f, 1e-4f);

    // Play switches at once; a timed transition cross-fades the pose.
    animator->Play("Run");
    // Run goes back to Idle while Speed is below 0.5, and it is still 0 here, so it has to rise
    // before the next step.
    animator->SetFloat("Speed", 1);
    Play(kDt);
    boss->transform()->SetLocalScale({3, 3, 3});  // Run does not animate the scale
    animator->SetFloat("Speed", 0);
    Play(kDt);
    EXPECT_EQ(animator->GetCurrentStateName(), "Idle");
    EXPECT_TRUE(animator->IsInTransition());
    // Half of the 0.5 s fade. An even blend would give about (3 + 1.05) / 2, near 2, but the
    // checks only ask for a value between the two poses.
    Play(0.25);
    float halfway = boss->transform()->localScale().x;
    EXPECT_GT(halfway, 1.1f);  // between Run's pose (3, untouched) and Idle's (about 1.05)
    EXPECT_LT(halfway, 3.f);
    Play(0.25);
    EXPECT_FALSE(animator->IsInTransition());
    // Idle itself never scales past 1.1, so nothing of Run's 3 may be left.
    EXPECT_LE(boss->transform()->localScale().x, 1.1f);

    LogCapture log(rt.log());
    animator->Play("Nowhere");
    EXPECT_TRUE(log.Contains("Animator.Play: state 'Nowhere' could not be found"));
    EXPECT_EQ(animator->GetCurrentStateName(), "Idle");
}

TEST(AnimatorController, LoadsFromResourcesAndReportsBadData) {
    auto dir = vesko::test::TempDir("vesko-anim");
    std::filesystem::create_directories(dir / "Animators");
    // Each temporary stream closes at the end of its statement, so both files are complete before
    // the Runtime looks for them.
    std::ofstream(dir / "Animators" / "Boss.controller.json") << kBoss;
    std::ofstream(dir / "Animators" / "Broken.controller.json") << "{\"states\": [";
    {
        // The block ends the Runtime before the folder it reads from is removed.
        Runtime rt(Quiet(dir));
        LogCapture log(rt.log());
        // This object gets no AnimReceiver, whose handlers would write through a null journal
        // outside the fixture.
        GameObject* go = GameObject::Create("Boss");
        Animator* a = go->AddComponent<Animator>();
        a->controllerPath = "Animators/Boss";
        a->SetTrigger("Win");
        rt.Step(0.05);
        EXPECT_EQ(a->GetCurrentStateName(), "Win");
        ASSERT_TRUE(a->runtimeAnimatorController());
        EXPECT_EQ(a->runtimeAnimatorController()->name, "Animators/Boss");

        for (const char* path : {"Animators/Broken", "Animators/Missing"}) {
            Animator* b = GameObject::Create(path)->AddComponent<Animator>();
            b->controllerPath = path;
            // Without a usable controller Play must neither throw nor enter a state, which the
            // empty name below shows.
            b->Play("Idle");
            rt.Step(0.05);
            EXPECT_EQ(b->GetCurrentStateName(), "");
        }
        EXPECT_TRUE(log.Contains("Broken.controller.json is not valid JSON"));
        EXPECT_TRUE(log.Contains("no animator controller 'Animators/Missing' in the resources"));
    }
    std::filesystem::remove_all(dir);

    struct Bad {
        const char* json;
        const char* message;
    };
    // Each document is valid JSON with a fault in its content, and the message is a fragment of
    // the error expected for that fault.
    const Bad bad[] = {
        {R"({"states": []})", "has no states"},
        {R"({"states": [{"name": "A", "clip": "Nope"}]})", "plays clip 'Nope', which is not in \"clips\""},
        {R"({"states": [{"name": "A"}], "defaultState": "B"})", "the default state 'B' is not a state"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B", "hasExitTime": true}]})",
         "\"to\" names no state: 'B'"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A"}]})",
         "neither conditions nor an exit time"},
        {R"({"parameters": [{"name": "P", "type": "Float"}], "states": [{"name": "A"}],
             "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "P", "mode": "If"}]}]})",
         "mode If does not apply to Float parameter 'P'"},
        {R"({"parameters": [{"name": "P", "type": "Number"}], "states": [{"name": "A"}]})",
         "not one of Float, Int, Bool, Trigger"},
        {R"({"clips": [{"name": "C", "curves": [{"property": "localScale", "keys": [{"time": 0.5, "value": [1, 1, 1]}, {"time": 0.2, "value": [1, 1, 1]}]}]}],
             "states": [{"name": "A", "clip": "C"}]})",
         "keys[1].time must be later than the key before it"},
        {R"({"clips": [{"name": "C", "curves": [{"property": "rotation", "keys": [{"time": 0, "value": 1}]}]}], "states": [{"name": "A"}]})",
         "unknown property 'rotation'"},
        {R"({"clips": [{"name": "C", "curves": [{"property": "color", "keys": [{"time": 0, "value": [1, 1, 1]}]}]}], "states": [{"name": "A"}]})",
         "value must be an array of 4 numbers"},
        {R"({"clips": [{"name": "C", "length": 1, "events": [{"time": 2, "function": "F"}]}], "states": [{"name": "A"}]})",
         "must lie within the clip"},
    };
    for (const Bad& b : bad) {
        try {
            // Only std::runtime_error counts as a proper rejection. The JSON library's parse
            // errors are of another type, so a typing slip in the table fails the test instead of
            // passing as a refusal.
            AnimatorController::FromJson(Json::parse(b.json), "test.controller.json");
            // Records the failure and lets the loop go on to the remaining documents.
            ADD_FAILURE() << "accepted: " << b.json;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(b.message), std::string::npos) << e.what();
            // The name given to FromJson must appear in the message too, so that the reader knows
            // which file is meant.
            EXPECT_NE(std::string(e.what()).find("test.controller.json"), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace engine
