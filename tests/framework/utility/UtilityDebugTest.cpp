// The three log channels: prefixes and levels, the channel switches under the global log
// switch, their reset with a new runtime, and LogFM's text forms of any value.

#include "TestRuntime.h"
#include "framework/utility/UtilityDebug.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "engine/core/DateTime.h"
#include "engine/core/Runtime.h"

namespace VeskoFramework {
namespace {

namespace D = Utility::Debug;

// Runs the log functions through one table of five entries, each pairing a call with its switch,
// prefix and level. Each test builds a Runtime first, attaches a LogCapture to that runtime's log,
// and compares what the capture recorded. The switches are reached by reference and outlive a
// single call, so a test that turns one off relies on the next Runtime to turn it on again. The
// last test leaves the table and feeds LogFM values of many types.
struct Channel {
    const char* name;
    std::function<void(const char*)> log;
    bool& (*flag)();
    const char* prefix;
    engine::LogLevel level;
};

std::vector<Channel> Channels() {
    return {
        {"LogFM", [](const char* s) { D::LogFM(s); }, &D::IsLogFM, "VKFM.", engine::LogLevel::Info},
        {"LogSDK", [](const char* s) { D::LogSDK(s); }, &D::IsLogSDK, "VKSDK.", engine::LogLevel::Info},
        {"Log", [](const char* s) { D::Log(s); }, &D::IsLogGame, "VK.", engine::LogLevel::Info},
        {"LogWarning", [](const char* s) { D::LogWarning(s); }, &D::IsLogGame, "VK.",
         engine::LogLevel::Warning},
        {"LogError", [](const char* s) { D::LogError(s); }, &D::IsLogGame, "VK.", engine::LogLevel::Error},
    };
}

TEST(UtilityDebug, EachChannelWritesItsPrefixAtItsLevel) {
    engine::Runtime rt(vesko::test::QuietOptions());
    engine::LogCapture cap(rt.log());
    for (const Channel& c : Channels()) {
        SCOPED_TRACE(c.name);
        // Drops the previous channel's entries, so the count of two below covers just this
        // channel's text and null calls.
        cap.Clear();
        c.log("HttpManager.Get.url = x");
        c.log(nullptr);
        const auto entries = cap.Entries();
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].message, std::string(c.prefix) + "HttpManager.Get.url = x");
        EXPECT_EQ(entries[0].level, c.level);
        EXPECT_EQ(entries[1].message, c.prefix);  // a null text gives the bare prefix
    }
}

TEST(UtilityDebug, ChannelSwitchesSilenceOnlyTheirChannel) {
    const auto channels = Channels();
    for (const Channel& off : channels) {
        SCOPED_TRACE(std::string("off: ") + off.name);
        // A fresh runtime per round turns the switch cleared in the previous round back on;
        // without it the switches would stay off one after another.
        engine::Runtime rt(vesko::test::QuietOptions());
        engine::LogCapture cap(rt.log());
        off.flag() = false;
        for (const Channel& c : channels) {
            cap.Clear();
            c.log("m");
            // Log, LogWarning and LogError share IsLogGame, so comparing the function pointers
            // finds the whole group: with Log off, those three must give 0 entries while LogFM and
            // LogSDK still give 1.
            const bool sameSwitch = c.flag == off.flag;
            EXPECT_EQ(cap.Count(std::string(c.prefix) + "m"), sameSwitch ? 0 : 1) << c.name;
        }
    }
}

TEST(UtilityDebug, GlobalSwitchAndReleaseSilenceEverything) {
    {
        engine::Runtime rt(vesko::test::QuietOptions());
        engine::LogCapture cap(rt.log());
        rt.log().logEnabled = false;
        for (const Channel& c : Channels()) c.log("m");
        D::LogFM(42);
        EXPECT_TRUE(cap.Entries().empty());
        // The global switch goes back on before Release, so the silence checked afterwards can
        // come only from the channel switches.
        rt.log().logEnabled = true;
        D::Release();
        EXPECT_FALSE(D::IsLogFM());
        EXPECT_FALSE(D::IsLogSDK());
        EXPECT_FALSE(D::IsLogGame());
        for (const Channel& c : Channels()) c.log("m");
        EXPECT_TRUE(cap.Entries().empty());
    }
    // Static settings start over with the next process.
    engine::Runtime rt(vesko::test::QuietOptions());
    EXPECT_TRUE(D::IsLogFM());
    EXPECT_TRUE(D::IsLogSDK());
    EXPECT_TRUE(D::IsLogGame());
}

struct Score {
    int points;
};
std::ostream& operator<<(std::ostream& os, const Score& s) {
    return os << "Score(" << s.points << ")";
}

TEST(UtilityDebug, LogFMTakesAnyValueInItsOwnTextForm) {
    engine::Runtime rt(vesko::test::QuietOptions());
    engine::LogCapture cap(rt.log());
    const std::string text = "GI.Init";
    const int value = 7;
    // An empty pointer must log the bare prefix, while a filled one logs its pointee: Score{3}
    // gives "VKFM.Score(3)".
    const std::shared_ptr<Score> none;
    const auto some = std::make_shared<Score>(Score{3});
    const char* nullText = nullptr;

    D::LogFM(text);
    D::LogFM(std::string_view("view"));
    D::LogFM(42);
    D::LogFM(int64_t{-9000000000});
    D::LogFM(1.5);
    // Must print as a float; widened to double, the value would show extra digits at full
    // precision.
    D::LogFM(0.1f);
    D::LogFM(true);
    D::LogFM(Score{12});
    D::LogFM(nullptr);
    D::LogFM(nullText);
    D::LogFM(none);
    D::LogFM(some);
    D::LogFM(&value);
    D::LogFM(engine::DateTime(2024, 3, 5, 7, 8, 9));
    // One entry per call above, in call order.
    const std::vector<std::string> want = {
        "VKFM.GI.Init", "VKFM.view",
        "VKFM.42",      "VKFM.-9000000000",
        "VKFM.1.5",     "VKFM.0.1",
        "VKFM.True",    "VKFM.Score(12)",
        "VKFM.",        "VKFM.",
        "VKFM.",        "VKFM.Score(3)",
        "VKFM.7",       "VKFM.2024/3/5 7:08:09",
    };
    EXPECT_EQ(cap.Messages(), want);
}

}  // namespace
}  // namespace VeskoFramework
