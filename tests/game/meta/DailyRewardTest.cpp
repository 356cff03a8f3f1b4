// The daily reward's countdown label on the shipped "Game" scene, with the runtime's clock
// set by the test and the real preferences: a fresh install, relaunches inside and past
// the cycle, and a stored start that does not parse.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "ScopedTimeZone.h"
#include "TestFiles.h"
#include "TestRuntime.h"
#include "engine/core/DateTime.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "game/meta/daily/DailyReward.h"

namespace {

using engine::DateTime;
using engine::DateTimeKind;

constexpr double kFrame = 1.0 / 60;

struct DailyRewardLabel : ::testing::Test {
    std::filesystem::path dir = vesko::test::TempDir("daily");
    vesko::test::ScopedTimeZone tz{"CST-8"};
    ~DailyRewardLabel() override { std::filesystem::remove_all(dir); }
};

TEST_F(DailyRewardLabel, CycleRestartsWhenDueAndCountsDownOtherwise) {
    // Each read of the clock moves it on a millisecond, as a real one does between reads.
    const DateTime launch(2026, 12, 24, 2, 0, 0, 0, DateTimeKind::Utc);
    const std::string launchText = launch.ToLocalTime().ToString();
    struct Case {
        const char* what;
        std::optional<std::string> stored;
        const char* firstFrame;  // null: the label keeps its (empty) scene text
        bool restarts;
        const char* secondFrame;
    };
    const auto before = [&](double hours) { return launch.ToLocalTime().AddHours(-hours).ToString(); };
    const Case cases[] = {
        {"fresh install", std::nullopt, "Collect your daily reward!", true, "Next reward in: 23:59:59"},
        {"10 h after", before(10), "Next reward in: 13:59:59", false, "Next reward in: 13:59:59"},
        {"30 h after", before(30), "Collect your daily reward!", true, "Next reward in: 23:59:59"},
        {"garbage", std::string("yesterday-ish"), nullptr, true, "Next reward in: 23:59:59"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(dir);
        engine::Runtime rt(vesko::test::QuietOptions(dir));
        DateTime now = launch;
        DateTime::UtcClock() = [&now] { return now = now.AddMilliseconds(1); };
        if (c.stored) engine::PlayerPrefs::SetString("lastRewardTime", *c.stored);
        engine::SceneManager::LoadScene("Game");
        rt.Step(kFrame);
        engine::GameObject* holder = engine::GameObject::Find("DailyReward");
        ASSERT_NE(holder, nullptr);
        auto* daily = holder->GetComponent<DailyReward>();
        ASSERT_NE(daily, nullptr);
        EXPECT_EQ(daily->timerText->text, c.firstFrame ? c.firstFrame : "");
        rt.Step(kFrame);
        EXPECT_EQ(daily->timerText->text, c.secondFrame);
        EXPECT_EQ(engine::PlayerPrefs::GetString("lastRewardTime"), c.restarts ? launchText : *c.stored);
        rt.Step(kFrame);
        EXPECT_EQ(engine::PlayerPrefs::GetString("lastRewardTime"), c.restarts ? launchText : *c.stored)
            << "one restart, then the countdown";
    }
}

TEST(DailyRewardText, RemainingShowsHoursMinutesSecondsWithoutDays) {
    using engine::TimeSpan;
    EXPECT_EQ(DailyReward::FormatRemaining(TimeSpan(0, 23, 59, 59, 999)), "23:59:59");
    EXPECT_EQ(DailyReward::FormatRemaining(TimeSpan(0, 0, 0, 1)), "00:00:01");
    EXPECT_EQ(DailyReward::FormatRemaining(TimeSpan(2, 5, 7, 9)), "05:07:09") << "a clock set back";
}

}  // namespace
