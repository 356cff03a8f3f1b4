// The built game on a fresh data folder against a vesko-server that asks for the privacy
// consent and the real name, with the bot answering as a player: it accepts, types the
// identity of VESKO_TEST_IDENTITY and plays on, and the number is left nowhere; or it
// refuses the terms and the game quits without playing.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>

#include "ComplianceFixture.h"
#include "TestCommand.h"
#include "TestFiles.h"

using namespace compliancetest;

namespace {

const std::string kBin = VESKO_BINARY_DIR "/bin/";
const std::string kResources = VESKO_SOURCE_DIR "/resources";

// The command goes to a shell, so callers can put an environment assignment in front of it.
// Redirecting the error stream into the output lets the searches for log lines and for the number
// cover both streams.
std::string Game(const std::filesystem::path& data, const std::string& server, const std::string& args) {
    return kBin + "vesko-game --headless --resources " + kResources + " --data-dir " + data.string() +
           " --server " + server + " " + args + " 2>&1";
}

// A non-zero exit becomes a marker naming the key, such as "<vk_isVerified unreadable>", so a key
// that can't be read differs from a stored "0" or an empty value. Trailing newlines are cut so
// that the result compares equal to a plain "1".
std::string Pref(const std::filesystem::path& data, const std::string& key) {
    int status = -1;
    std::string out =
        vesko::test::RunCommand(kBin + "vesko-prefs --data-dir " + data.string() + " get " + key, &status);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return status == 0 ? out : "<" + key + " unreadable>";
}

// Searching backwards from position 0 can match only at the start of a line. The space that ends
// "autoplay: level 1 " matters to the callers: without it, a line about level 10 would match too.
bool HasLine(const std::string& output, const std::string& prefix) {
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) return true;
    return false;
}

}  // namespace

TEST(ComplianceBinary, ConsentingAdultIsVerifiedAndPlaysWithTheNumberLeftNowhere) {
    ASSERT_TRUE(std::filesystem::exists(kBin + "vesko-game")) << "build the vesko-game target first";
    ComplianceServer server(0, true);
    const auto data = vesko::test::TempDir("compliance-game");
    int status = -1;
    // The identity is passed as name, comma, number in one quoted variable set for this command
    // alone. The number is therefore an input of the run, and finding it in an output or file
    // means that something wrote it down.
    const std::string output =
        vesko::test::RunCommand("VESKO_TEST_IDENTITY='" + kName + "," + kNumber + "' " +
                                    Game(data, server.BaseUrl(), "--autoplay --seconds 90"),
                                &status);
    ASSERT_EQ(status, 0) << output;
    EXPECT_TRUE(HasLine(output, "autoplay: level 1 ")) << output;
    EXPECT_EQ(Pref(data, "vk_isPrivacy"), "1");
    EXPECT_EQ(Pref(data, "vk_isVerified"), "1");
    EXPECT_EQ(server.Requests("/app/antiAddiction/authenticationCheck"), 1);

    EXPECT_EQ(output.find(kNumber), std::string::npos) << "the game's log";
    // The server is stopped before its output and files are searched, so it can't add to them
    // during the search. The request count above is taken while it still runs.
    server.process().Stop();
    EXPECT_EQ(server.process().Output().find(kNumber), std::string::npos) << "the server's log";
    for (const auto& root : {data, server.dataRoot()})
        for (const auto& [file, bytes] : Files(root))
            EXPECT_EQ(bytes.find(kNumber), std::string::npos) << file;
}

TEST(ComplianceBinary, WithoutAnIdentityTheFormIsClosedAndPlayGoesOn) {
    ComplianceServer server(0, true);
    const auto data = vesko::test::TempDir("compliance-no-identity");
    int status = -1;
    // Unsetting the variable keeps the result independent of the shell that starts the tests,
    // where an identity may be set.
    const std::string output = vesko::test::RunCommand(
        "env -u VESKO_TEST_IDENTITY " + Game(data, server.BaseUrl(), "--autoplay --seconds 90"), &status);
    ASSERT_EQ(status, 0) << output;
    EXPECT_TRUE(HasLine(output, "autoplay: level 1 ")) << output;
    EXPECT_EQ(Pref(data, "vk_isPrivacy"), "1");
    // The marker shows that closing the form leaves the key unset, which is stricter than finding
    // a 0.
    EXPECT_EQ(Pref(data, "vk_isVerified"), "<vk_isVerified unreadable>") << "not verified";
    EXPECT_EQ(server.Requests("/app/antiAddiction/authenticationCheck"), 0);
}

TEST(ComplianceBinary, RefusedTermsStopStartUpAndQuitWithoutALevel) {
    ComplianceServer server(0, true);
    const auto data = vesko::test::TempDir("compliance-refuse");
    int status = -1;
    const auto start = std::chrono::steady_clock::now();
    // In real time: a game that did not quit would run its whole minute.
    const std::string output = vesko::test::RunCommand(
        Game(data, server.BaseUrl(), "--autoplay-refuse-consent --realtime --seconds 60"), &status);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(status, 0) << output;
    // The limit is half of the 60 seconds asked for, which leaves room for a slow start while
    // still telling an early quit from a full run.
    EXPECT_LT(seconds, 30) << output;
    EXPECT_TRUE(HasLine(output, "autoplay: privacy terms refused")) << output;
    EXPECT_FALSE(HasLine(output, "autoplay: level")) << output;
    EXPECT_FALSE(HasLine(output, "VKSDK.VKSDKManager.InitEnd")) << "the chain stops at the consent";
    EXPECT_EQ(Pref(data, "vk_isPrivacy"), "<vk_isPrivacy unreadable>") << "no consent stored";
}
