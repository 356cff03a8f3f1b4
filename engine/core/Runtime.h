#pragma once
// The runtime is the process: it owns the world, the clocks, the stores and every
// process singleton. Creating one is starting the process, destroying it is the
// process ending (quit callbacks first). One runtime is current at a time.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"

namespace engine {

class World;
struct TimeState;
class RoutineScheduler;
class SceneSystem;
class ResourceStore;
struct ApplicationState;
class PrefsStore;
class InputState;
struct ScreenState;
class ProjectSettings;
class RandomSource;
class SessionTap;

struct RuntimeOptions {
    std::filesystem::path dataDir;       // empty: $XDG_DATA_HOME/vesko-game
    std::filesystem::path resourcesDir;  // empty: $VESKO_RESOURCES, then next to the executable
    std::string systemLanguage;          // empty: from the environment
    int screenWidth = 1080;
    int screenHeight = 1920;
    bool headless = true;
    bool console = true;                      // the console log sink
    LogLevels consoleLevels = kAllLogLevels;  // the levels the console shows
    // Every log line also goes to this file (made fresh each run, the last run's kept as
    // FILE.1); a relative path is taken inside the data folder. Empty: no file.
    std::filesystem::path logFile;
    // The most objects one instantiation may create (see ObjectCloner::kMaxObjectsPerInstantiation).
    std::size_t maxObjectsPerInstantiation = 100'000;
    // The most objects one scene load may put into its scene, over all its instantiations
    // (see ObjectCloner::kMaxObjectsPerSceneLoad). A scene past it is not loaded.
    std::size_t maxObjectsPerSceneLoad = 100'000;
    // The session seed of random(): a replay gives the recorded one; none draws one from
    // the operating system.
    std::optional<std::uint64_t> seed;
};

// Phases of a frame that modules above the core (physics, tweens, rendering, network)
// hook into. Listed in the order in which a frame runs them.
enum class FramePhase {
    FrameBegin,      // before anything else: network pumps, host messages
    PhysicsStep,     // once per fixed step, after FixedUpdate
    AfterFixedStep,  // once per fixed step, after the physics step (trigger callbacks)
    Tweens,          // after Update and the routines
    Render,          // after LateUpdate
    FrameEnd,        // after end-of-frame routines and destruction
};

class Runtime {
public:
    explicit Runtime(RuntimeOptions options = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime& Current();
    static Runtime* CurrentOrNull();

    const RuntimeOptions& options() const { return options_; }
    Logger& log() { return log_; }
    World& world() { return *world_; }
    TimeState& time() { return *time_; }
    RoutineScheduler& routines() { return *routines_; }
    SceneSystem& scenes() { return *scenes_; }
    ResourceStore& resources() { return *resources_; }
    ApplicationState& application() { return *application_; }
    InputState& input() { return *input_; }
    ScreenState& screen() { return *screen_; }
    const ProjectSettings& settings();
    // Where every random generator of the process takes its seed.
    RandomSource& random() { return *random_; }
    // The preferences store, opened on first use in the data directory.
    PrefsStore& prefs();
    // Opens the store on a thread of its own while the caller goes on (a game starts its
    // first scene meanwhile); prefs() then waits for it. Nothing happens when the store is
    // open or opening already.
    void OpenPrefsAhead();
    // Runs `work` on a thread of its own and goes on; the runtime waits for it before it
    // ends. For start-up work that someone waits for anyway a little later (the samples of
    // a sound read before its first play). An exception `work` throws is logged.
    void RunAhead(std::function<void()> work);

    // A process singleton or process-local static block: created on first use,
    // destroyed with the runtime in reverse order of creation.
    template <class T>
    T& Singleton() {
        auto it = singletons_.find(SingletonKey<T>());
        if (it != singletons_.end()) return *static_cast<T*>(it->second);
        auto owned = std::make_unique<Holder<T>>();
        T* p = &owned->value;
        singletons_.emplace(SingletonKey<T>(), p);
        singletonOrder_.push_back(std::move(owned));
        return *p;
    }
    template <class T>
    T* FindSingleton() {
        auto it = singletons_.find(SingletonKey<T>());
        return it == singletons_.end() ? nullptr : static_cast<T*>(it->second);
    }

    // Runs one frame. unscaledDt is the real time the frame stands for (headless: the
    // fixed frame time; desktop: measured).
    void Step(double unscaledDt);
    // Runs frames of dt until `frames` have run, `seconds` of unscaled game time passed, or a quit
    // was asked for (whichever comes first; a negative limit is no limit).
    void Run(double dt, long frames, double seconds, bool realtime = false);

    // Application focus: OnApplicationPause(true/false) to every live behaviour.
    // Asks the session tap first: a replay keeps the recorded focus.
    void SetPaused(bool paused);
    // What SetPaused does, without asking: how a replay plays the recorded focus.
    void ApplyPaused(bool paused);
    bool paused() const { return paused_; }

    // A recorder or a replay of this session (engine/replay), told of every frame; null
    // for none. It must outlive its frames or be taken out first.
    void SetSessionTap(SessionTap* tap) { session_ = tap; }
    SessionTap* sessionTap() const { return session_; }

    // Application.Quit: the current frame ends, then the quit sequence runs.
    void RequestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    // OnApplicationQuit to every live behaviour, once. Called by the destructor too.
    void Shutdown();

    using PhaseHook = std::function<void()>;
    int AddPhaseHook(FramePhase phase, PhaseHook hook);
    void RemovePhaseHook(int id);
    void RunPhase(FramePhase phase);

private:
    struct HolderBase {
        virtual ~HolderBase() = default;
    };
    template <class T>
    struct Holder : HolderBase {
        T value;
    };

    RuntimeOptions options_;
    Logger log_;
    Runtime* previous_ = nullptr;
    std::unique_ptr<RandomSource> random_;
    std::unique_ptr<TimeState> time_;
    std::unique_ptr<ScreenState> screen_;
    std::unique_ptr<InputState> input_;
    std::unique_ptr<ApplicationState> application_;
    std::unique_ptr<ResourceStore> resources_;
    std::unique_ptr<ProjectSettings> settings_;
    std::unique_ptr<PrefsStore> prefs_;
    std::future<std::unique_ptr<PrefsStore>> prefsOpening_;
    std::vector<std::future<void>> ahead_;
    std::unique_ptr<World> world_;
    std::unique_ptr<RoutineScheduler> routines_;
    std::unique_ptr<SceneSystem> scenes_;
    // Keyed by the address of a variable per type, not by typeid: two files' blocks of the
    // same name in unnamed namespaces are different types, but clang's type_info compares
    // them by name as one.
    template <class T>
    static const void* SingletonKey() {
        static const char key = 0;
        return &key;
    }
    std::unordered_map<const void*, void*> singletons_;
    std::vector<std::unique_ptr<HolderBase>> singletonOrder_;
    struct Hook {
        int id;
        FramePhase phase;
        PhaseHook fn;
    };
    std::vector<Hook> hooks_;
    int nextHookId_ = 1;
    SessionTap* session_ = nullptr;
    bool paused_ = false;
    bool quitRequested_ = false;
    bool shutDown_ = false;
};

}  // namespace engine
