#pragma once
// One launch of the game for the game's suites: a runtime on a data folder that outlives
// it (so that a second launch finds what the first stored), the preferences set before the
// first scene, optionally the SDK started against an address where nothing listens, one
// scene loaded and a few frames run. Taps go through the pointer, as a finger's would.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace vesko::test {

struct GameLaunchOptions {
    std::string scene = "Game";
    // Stored as "Coins" before the scene loads; negative leaves the store as it is.
    int coins = -1;
    // Starts the SDK with nothing listening at its address: the login fails at once and
    // the adverts keep their development answer (watched, after a short wait).
    bool withSdk = false;
    // Runs before the scene loads, with the runtime current (preferences to seed).
    std::function<void()> prefs;
    // Runs once the scene's objects exist, before their first frame.
    std::function<void()> beforeFirstFrame;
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
    engine::GameObject* Find(const std::string& path) const { return engine::GameObject::Find(path); }
    // The progress store's balance.
    int Coins() const;
    bool Logged(const std::string& text, engine::LogLevel level) const;

    std::unique_ptr<engine::Runtime> rt;
    std::unique_ptr<engine::LogCapture> log;
};

}  // namespace vesko::test
