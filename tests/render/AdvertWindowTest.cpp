// The coin offer of the home overlay in the desktop window: its video plays on the host's
// overlay and the coins come only when it was watched to the end.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "TestCommand.h"
#include "TestFiles.h"
#include "XvfbDisplay.h"

namespace {

const std::string kBin = std::string(VESKO_BINARY_DIR) + "/bin/";

// Plays the first seconds in a 540 x 960 window: the offer's button, its 领取 control, then
// the video's close control at `closeAt` seconds; answers the coins stored.
int CoinsAfter(const std::filesystem::path& dir, double closeAt, std::string* log) {
    const std::filesystem::path script = dir / "taps.txt";
    char taps[256];
    std::snprintf(taps, sizeof taps,
                  "3.0 down 485 450\n3.1 up 485 450\n3.6 down 270 350\n3.7 up 270 350\n"
                  "%.1f down 490 905\n%.1f up 490 905\n",
                  closeAt, closeAt + 0.1);
    vesko::test::WriteFile(script, taps);
    const std::string data = (dir / "data").string();
    *log = vesko::test::RunCommand(
        "LIBGL_ALWAYS_SOFTWARE=1 '" + kBin + "vesko-game' --window 540x960 --no-audio " +
        "--server http://127.0.0.1:9/ --data-dir '" + data + "' --script '" + script.string() +
        "' --seconds " + std::to_string(closeAt + 1.5) + " --verbose 2>&1");
    const std::string coins =
        vesko::test::RunCommand("'" + kBin + "vesko-prefs' --data-dir '" + data + "' get Coins 2>/dev/null");
    // A store the game never paid into has no "Coins" row.
    return std::atoi(coins.c_str());
}

}  // namespace

TEST(AdvertWindow, TheCoinOfferPaysOnlyForAVideoWatchedToTheEnd) {
    vesko::test::XvfbDisplay xvfb;
    ASSERT_TRUE(xvfb.error().empty()) << xvfb.error();
    std::string early, watched;
    const int before = CoinsAfter(vesko::test::TempDir("advert-window-early"), 6.0, &early);
    const int after = CoinsAfter(vesko::test::TempDir("advert-window-watched"), 10.5, &watched);
    EXPECT_NE(early.find("\"code\":2200,\"flag\":0"), std::string::npos) << "closed early: " << early;
    EXPECT_NE(watched.find("\"code\":2200,\"flag\":1"), std::string::npos) << "watched: " << watched;
    EXPECT_EQ(after - before, 300);
}
