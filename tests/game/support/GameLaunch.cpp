/*
 * Starts the game inside a test, drives it by pointer events and frames, and looks at what it
 * stored. A launch builds the runtime first, then seeds the preferences, starts the SDK if asked
 * and loads the scene, and from there on time moves only when frames are stepped. Input is fed one
 * event per frame, so a tap or a drag takes frames of its own. Commits are counted from outside,
 * by reading the write-ahead log beside the preferences file, and the built binaries are run as
 * shell commands on a temporary folder that goes away with its owner.
 */
#include "tests/game/support/GameLaunch.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "TestCommand.h"
#include "TestFiles.h"
#include "TestRuntime.h"
#include "engine/core/Input.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/PrefsStore.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/RectTransform.h"
#include "framework/bootstrap/FrameworkConfig.h"
#include "game/progress/GameDataManager.h"
#include "hosts/desktop/DesktopHost.h"
#include "sdk/VK.h"
#include "sdk/android/JavaBridge.h"

namespace vesko::test {

GameLaunch::GameLaunch(const std::filesystem::path& dir, GameLaunchOptions options) {
    engine::RuntimeOptions o = QuietOptions(dir);
    o.screenWidth = 1080;
    o.screenHeight = 1920;
    rt = std::make_unique<engine::Runtime>(o);
    // Attached before anything else happens, so that messages from the SDK's start and the scene's
    // load are caught too. The header declares it after the runtime, so it is destroyed first.
    log = std::make_unique<engine::LogCapture>(rt->log());
    // With the SDK, the platform reaches the desktop stand-in of the host, whose adverts end
    // by themselves after a short wait, watched.
    if (options.withSdk) {
        hosts::DesktopHost::Settings host;
        host.dataDir = dir;
        // The bridge needs its host before the SDK starts further down.
        VeskoSDK::JavaBridge::Use(std::make_shared<hosts::DesktopHost>(host));
    }
    // Zero is a balance like any other and is stored. The callback comes second, so it can still
    // overwrite the coins.
    if (options.coins >= 0) engine::PlayerPrefs::SetInt("Coins", options.coins);
    if (options.prefs) options.prefs();
    if (options.withSdk) {
        // Set before Init, so that the login already goes to the address where nothing listens.
        VeskoFramework::FrameworkConfig::BaseUrl = std::string("http://127.0.0.1:9/");
        VeskoSDK::VK::Init();
    }
    // Registered before the load, or the first scene would be missed. The handler keeps its own
    // copy of the callback, because the options end with the constructor.
    if (options.beforeFirstFrame)
        engine::SceneManager::AddSceneLoaded(
            [before = options.beforeFirstFrame](engine::Scene, engine::LoadSceneMode) { before(); });
    engine::SceneManager::LoadScene(options.scene);
    Frames(options.frames);
}

void GameLaunch::Frames(int n) {
    for (int i = 0; i < n; ++i) rt->Step(kFrame);
}

void GameLaunch::Tap(engine::GameObject* go) {
    // An ASSERT leaves only this function: the test is marked as failed, but its body goes on
    // after the call.
    ASSERT_NE(go, nullptr);
    auto* rect = dynamic_cast<engine::RectTransform*>(go->transform());
    ASSERT_NE(rect, nullptr) << go->name << " has no rectangle to tap";
    const engine::Vector2 at = rect->WorldRect().center();
    for (auto type : {engine::InputEvent::Type::PointerDown, engine::InputEvent::Type::PointerUp}) {
        engine::InputEvent e;
        e.type = type;
        e.position = at;
        rt->input().Feed(e);
        // A frame between press and release lets the game see the button down before it comes up.
        Frames(1);
    }
}

// The finger jumps to its goal in one move event, with no points between. With `frames` at 10 the
// button is down for 12 frames: one for the press, one for the move and ten held. The release
// takes one more.
void GameLaunch::Drag(engine::Vector2 from, engine::Vector2 to, int frames) {
    auto feed = [this](engine::InputEvent::Type type, engine::Vector2 at) {
        engine::InputEvent e;
        e.type = type;
        e.position = at;
        rt->input().Feed(e);
        Frames(1);
    };
    feed(engine::InputEvent::Type::PointerDown, from);
    feed(engine::InputEvent::Type::PointerMove, to);
    Frames(frames);
    feed(engine::InputEvent::Type::PointerUp, to);
}

int GameLaunch::Coins() const {
    GameDataManager* store = GameDataManager::instance();
    // A missing store reads as 0, the same as an empty balance.
    return store ? store->coins : 0;
}

bool GameLaunch::Logged(const std::string& text, engine::LogLevel level) const {
    // The level has to be equal, not just as severe: a warning does not answer a search for an
    // error.
    for (auto& e : log->Entries())
        if (e.level == level && e.message.find(text) != std::string::npos) return true;
    return false;
}

namespace {
std::uint32_t BigEndian(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    // The cast keeps bytes from 0x80 up from being sign-extended over the higher ones. The bytes
    // 00 00 10 00 give 4096. The caller makes sure that four bytes are there.
    for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
}
}  // namespace

StoreCommits::StoreCommits(const std::filesystem::path& dataDir)
    : log_(engine::PrefsStore::PathIn(dataDir).string() + "-wal"), start_(Read()) {}

int StoreCommits::Since() const {
    const Log now = Read();
    // Started at 2 commits, a log now at 5 answers 3. If the log has started over since and holds
    // 3, all of them are new and the answer is 3 as well.
    return now.generation == start_.generation ? now.commits - start_.commits : now.commits;
}

// The write-ahead log: a 32-byte header (page size at 8, salts at 16 and 20), then frames of
// a 24-byte header (the database size at 4, set on a commit's last frame; the salts at 8 and
// 12) and a page. Frames of an older generation not overwritten yet carry other salts.
StoreCommits::Log StoreCommits::Read() const {
    std::ifstream in(log_, std::ios::binary);
    const std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Log out;
    // A log that does not exist reads as empty and ends here too, with no commits and generation
    // 0.
    if (log.size() < 32) return out;
    // With pages of 4096 bytes a frame is 4120 long, so the second one begins at 32 + 4120 = 4152.
    const std::size_t frame = 24 + BigEndian(log, 8);
    out.generation = BigEndian(log, 16);
    // A last frame that is cut short does not fit the bound and is not counted.
    for (std::size_t at = 32; at + frame <= log.size(); at += frame) {
        // Both salts have to match. The first foreign frame ends the count, as what follows it is
        // left over from before.
        if (BigEndian(log, at + 8) != out.generation || BigEndian(log, at + 12) != BigEndian(log, 20)) break;
        // A transaction that wrote three pages has three frames, but only its last carries a size,
        // so it counts once.
        if (BigEndian(log, at + 4) != 0) ++out.commits;
    }
    return out;
}

GameBinary::GameBinary() : data(TempDir("gamebin")) {}

GameBinary::~GameBinary() {
    std::filesystem::remove_all(data);
}

std::string GameBinary::Prefs(const std::string& args) const {
    return RunCommand(VESKO_BINARY_DIR "/bin/vesko-prefs --data-dir " + data.string() + " " + args);
}

int GameBinary::StoredInt(const std::string& key) const {
    const std::string out = Prefs("get " + key);
    try {
        // The number is read from the start of the output, so a line end after it does no harm.
        // Text without a number and a number too large for an int both throw and become -1.
        return std::stoi(out);
    } catch (const std::exception&) {
        return -1;
    }
}

std::string GameBinary::Game(const std::string& args) const {
    return VESKO_BINARY_DIR "/bin/vesko-game --headless --resources " VESKO_SOURCE_DIR
                            "/resources --data-dir " +
           data.string() + " " + args;
}

}  // namespace vesko::test
