// The game binary's replays: the golden sessions under tests/replay/golden replay to their
// digests on this build, and a level file changed by one item is refused as another build,
// then, played anyway, fails at the first frame that differs, naming the item.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "TestCommand.h"
#include "TestFiles.h"

namespace {

using vesko::test::RunCommand;

const std::string kGame = VESKO_BINARY_DIR "/bin/vesko-game";
const std::string kGolden = VESKO_SOURCE_DIR "/tests/replay/golden/";

std::string Replay(const std::string& args, int* status) {
    // The game's log goes to the console; only the replay's verdict and errors count here.
    std::istringstream all(RunCommand(kGame + " " + args, status));
    std::string out, line;
    while (std::getline(all, line))
        if (line.rfind("replay:", 0) == 0 || line.rfind("vesko-game:", 0) == 0) out += line + "\n";
    return out;
}

TEST(GoldenReplay, EachReplaysToItsDigests) {
    for (const char* name : {"level1", "home-shop-wheel", "shop-scene"}) {
        int status = -1;
        const std::string out = Replay("--replay " + kGolden + name + ".vreplay", &status);
        EXPECT_EQ(status, 0)
            << "the golden replay '" << name << "' no longer plays as recorded:\n"
            << out << "If this change of play is meant (the game's data or code changed on purpose),"
            << " record it again: tools/record-golden.sh " << name;
        EXPECT_NE(out.find("digests match"), std::string::npos) << out;
    }
}

TEST(GoldenReplay, ALevelChangedByOneItemIsAnotherBuildAndFailsWhereItDiffers) {
    // The packaged resources as links, but for a level file of our own.
    const auto res = vesko::test::TempDir("replay-res") / "resources";
    ASSERT_EQ(std::system(("cp -as " VESKO_SOURCE_DIR "/resources " + res.string()).c_str()), 0);
    const auto level = res / "Levels" / "Level01.prefab.json";
    std::ifstream in(VESKO_SOURCE_DIR "/resources/Levels/Level01.prefab.json");
    std::stringstream text;
    text << in.rdbuf();
    std::string json = text.str();
    // The first item's x, moved by half a unit.
    const std::size_t at = json.find("\"localPosition\"", json.find("\"template\""));
    ASSERT_NE(at, std::string::npos);
    const std::size_t number = json.find_first_of("-0123456789", at + 16);
    json.insert(number, "0.5+");  // not JSON yet: written as the sum below
    const std::size_t end = json.find_first_of(",\n ", number + 4);
    const double x = 0.5 + std::stod(json.substr(number + 4, end - number - 4));
    json.replace(number, end - number, std::to_string(x));
    std::filesystem::remove(level);
    vesko::test::WriteFile(level, json);

    int status = -1;
    const std::string file = kGolden + "level1.vreplay";
    std::string out = Replay("--replay " + file + " --resources " + res.string(), &status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("was recorded on another build (Levels/Level01.prefab.json has changed); --any-build"),
              std::string::npos)
        << out;

    out = Replay("--replay " + file + " --resources " + res.string() + " --any-build", &status);
    EXPECT_EQ(status, 1) << out;
    std::smatch m;
    ASSERT_TRUE(
        std::regex_search(out, m,
                          std::regex("replay: frame ([0-9]+): play differs from the record; at frame "
                                     "([0-9]+): object 'Level01 \\(Clone\\)/[A-Za-z]+' is not where")))
        << out;
    EXPECT_LT(std::stol(m[1]), std::stol(m[2]));
}

TEST(GoldenReplay, OptionsThatComeFromTheRecordCannotBeGivenAgain) {
    int status = -1;
    const std::string out = Replay("--replay " + kGolden + "level1.vreplay --autoplay", &status);
    EXPECT_EQ(status, 2);
    EXPECT_NE(out.find("--autoplay cannot go with it"), std::string::npos) << out;
}

}  // namespace
