// The built game and its desktop module: a headless run maps none of the window's
// libraries, and --has-window tells whether the module beside the executable loads.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "TestCommand.h"
#include "TestFiles.h"

namespace fs = std::filesystem;

namespace {

const fs::path kBin = VESKO_BINARY_DIR "/bin";
const std::string kResources = VESKO_SOURCE_DIR "/resources";

// The shared objects the dynamic loader initialised in a run, from its own report.
std::vector<std::string> LoadedLibraries(const std::string& output) {
    std::vector<std::string> libs;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (auto at = line.find("calling init: "); at != std::string::npos)
            libs.push_back(line.substr(at + 14));
    return libs;
}

}  // namespace

TEST(DesktopModule, HeadlessRunsMapNoWindowSoundOrGLLibrary) {
    const fs::path data = vesko::test::TempDir("headless-libs");
    int status = -1;
    std::string out = vesko::test::RunCommand("LD_DEBUG=libs '" + (kBin / "vesko-game").string() +
                                                  "' --headless --frames 1 --resources '" + kResources +
                                                  "' --data-dir '" + data.string() + "' 2>&1",
                                              &status);
    ASSERT_EQ(status, 0) << out;
    std::vector<std::string> libs = LoadedLibraries(out);
    bool sawCurl = false;
    for (const std::string& lib : libs) {
        const std::string name = fs::path(lib).filename().string();
        sawCurl = sawCurl || name.rfind("libcurl", 0) == 0;
        for (const char* window : {"libSDL2", "libGL.", "libGLX", "libOpenGL", "libGLdispatch", "libEGL",
                                   "libX11", "libwayland", "libpulse", "libasound", "vesko-desktop"})
            EXPECT_NE(name.rfind(window, 0), 0u) << lib << " mapped by a headless run";
    }
    EXPECT_TRUE(sawCurl) << "the loader's report lists what the game needs:\n" << out;
}

TEST(DesktopModule, HasWindowTellsWhetherTheModuleLoads) {
    int status = -1;
    std::string out =
        vesko::test::RunCommand("'" + (kBin / "vesko-game").string() + "' --has-window 2>&1", &status);
    EXPECT_EQ(status, 0) << out;

    // The same executable in a folder without the module: no window, said once, and a run
    // that asks for one goes on headless.
    const fs::path alone = fs::path(VESKO_BINARY_DIR) / "test-no-desktop-module";
    fs::remove_all(alone);
    fs::create_directories(alone);
    std::error_code ec;
    fs::create_hard_link(kBin / "vesko-game", alone / "vesko-game", ec);
    if (ec) fs::copy_file(kBin / "vesko-game", alone / "vesko-game");
    out = vesko::test::RunCommand("'" + (alone / "vesko-game").string() + "' --has-window 2>&1", &status);
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find("no desktop front end: "), std::string::npos) << out;
    EXPECT_NE(out.find("vesko-desktop.so"), std::string::npos) << out;

    const fs::path data = vesko::test::TempDir("no-module");
    out = vesko::test::RunCommand("'" + (alone / "vesko-game").string() + "' --frames 2 --resources '" +
                                      kResources + "' --data-dir '" + data.string() + "' 2>&1",
                                  &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("no desktop front end: "), std::string::npos) << out;
    EXPECT_NE(out.find("; running headless"), std::string::npos) << out;
    fs::remove_all(alone);
}
