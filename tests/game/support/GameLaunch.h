#pragma once
// One launch of the game for the game's suites: a runtime on a data folder that outlives
// it (so that a second launch finds what the first stored), the preferences set before the
// first scene, optionally the SDK started against an address where nothing listens, one
// scene loaded and a few frames run. Taps go through the pointer, as a finger's would.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/MathTypes.h"
#include "engine/core/Runtime.h"

namespace vesko::test {

struct GameLaunchOptions {
    std::string scene = "Game";
    // Stored as "Coins" before the scene loads; negative leaves the store as it is.
    int coins = -1;
    // Starts the SDK with nothing listening at its address: the login fails at once. The
    // platform's host is the desktop stand-in, whose adverts end by themselves (watched,
    // after a short wait).
    bool withSdk = false;
    // Runs before the scene loads, with the runtime current (preferences to seed).
    std::function<void()> prefs = {};
    // Runs once the scene's objects exist, before their first frame.
    std::function<void()> beforeFirstFrame = {};
    // Frames run after the load.
    int frames = 3;

    // "Game" with this balance, the rest as by default (a designated initialiser that
    // leaves the callbacks out draws a warning from GCC).
    static GameLaunchOptions WithCoins(int coins, bool withSdk = false) {
        GameLaunchOptions o;
        o.coins = coins;
        o.withSdk = withSdk;
        return o;
    }
};

class GameLaunch {
public:
    static constexpr double kFrame = 1.0 / 60;

    GameLaunch(const std::filesystem::path& dir, GameLaunchOptions options = {});
    virtual ~GameLaunch() = default;
    GameLaunch(const GameLaunch&) = delete;
    GameLaunch& operator=(const GameLaunch&) = delete;

    void Frames(int n);
    // A press and a release on the middle of a UI object, a frame each (fails the test on
    // a missing object or one without a rectangle).
    void Tap(engine::GameObject* go);
    // A finger pressed at `from`, moved to `to` and held there for `frames` frames, then
    // lifted (screen pixels).
    void Drag(engine::Vector2 from, engine::Vector2 to, int frames);
    engine::GameObject* Find(const std::string& path) const { return engine::GameObject::Find(path); }
    // The progress store's balance.
    int Coins() const;
    bool Logged(const std::string& text, engine::LogLevel level) const;

    std::unique_ptr<engine::Runtime> rt;
    std::unique_ptr<engine::LogCapture> log;
};

// Counts the commits that reach the preferences file of a data folder: an outcome that is
// one commit is kept whole or not at all, whenever the process ends.
class StoreCommits {
public:
    explicit StoreCommits(const std::filesystem::path& dataDir);
    // The commits since this counter was made.
    int Since() const;

private:
    struct Log {
        std::uint32_t generation = 0;  // a log that starts over gets a new one
        int commits = 0;
    };
    Log Read() const;
    std::filesystem::path log_;
    Log start_;
};

// The game's binaries on a data folder of their own (removed at the end), the way QA runs
// them: vesko-prefs to seed and read the store, vesko-game headless on the shipped
// resources.
struct GameBinary {
    GameBinary();
    ~GameBinary();
    GameBinary(const GameBinary&) = delete;
    GameBinary& operator=(const GameBinary&) = delete;

    // vesko-prefs ARGS on the folder; what it printed.
    std::string Prefs(const std::string& args) const;
    // The stored int under `key` (the value vesko-prefs prints), -1 when it prints none.
    int StoredInt(const std::string& key) const;
    // The vesko-game command line with ARGS, for RunCommand or RunUntilKilledAt.
    std::string Game(const std::string& args) const;

    std::filesystem::path data;
};

}  // namespace vesko::test
