/*
 * Builds, steps and ends one engine process. The constructor makes itself current, then creates
 * the parts in order of need: resources before settings, paths before the log file, the world
 * before what refers to it. Run calls Step until a limit or a quit request stops it, and Step
 * drives the clocks, the world, the routines and the phase hooks in a fixed order. Step,
 * ApplyPaused and Shutdown set g_current while they call out, so that Runtime::Current() finds
 * this runtime, and then put the former one back. The destructor waits for work on other threads,
 * sends the quit callbacks and takes the parts down.
 */
#include "engine/core/Runtime.h"

#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <thread>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Guard.h"
#include "engine/core/Input.h"
#include "engine/core/PrefsRecovery.h"
#include "engine/core/PrefsStore.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/RandomSource.h"
#include "engine/core/Resources.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/RuntimeInitialize.h"
#include "engine/core/SceneSerializer.h"
#include "engine/core/SceneSystem.h"
#include "engine/core/Screen.h"
#include "engine/core/SessionTap.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace engine {

namespace {
// The one piece of global state: which runtime is the process right now.
Runtime* g_current = nullptr;

// A variable that is set but empty counts as unset, hence the *xdg and *home tests. The temporary
// directory is the last resort.
std::filesystem::path DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "vesko-game";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "vesko-game";
    return std::filesystem::temp_directory_path() / "vesko-game";
}

std::filesystem::path ExecutableDir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // The error_code overload keeps a failed read of the link from throwing; the result is then an
    // empty path.
    return ec ? std::filesystem::path() : exe.parent_path();
}

// A folder the caller names must exist, or the start fails. The environment variable and the
// folder beside the executable are mere candidates: one that is no directory is passed over, and
// an empty result means running without resources.
std::filesystem::path FindResources(const std::filesystem::path& given) {
    if (!given.empty()) {
        if (!std::filesystem::is_directory(given))
            throw std::runtime_error("Resources folder not found: " + given.string());
        return given;
    }
    if (const char* env = std::getenv("VESKO_RESOURCES"); env && *env && std::filesystem::is_directory(env))
        return env;
    auto next = ExecutableDir() / "resources";
    if (std::filesystem::is_directory(next)) return next;
    return {};
}

std::string LanguageFromEnvironment() {
    // LC_ALL comes first because it overrides the other two in POSIX locales. The raw value, such
    // as "de_DE.UTF-8", is returned for ParseSystemLanguage to interpret.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(var); v && *v) return v;
    return "en_US";
}
}  // namespace

Runtime& Runtime::Current() {
    if (!g_current) throw std::logic_error("No engine runtime is running");
    return *g_current;
}

Runtime* Runtime::CurrentOrNull() {
    return g_current;
}

Runtime::Runtime(RuntimeOptions options) : options_(std::move(options)) {
    // Runtimes can nest: the one that was current is remembered here and becomes current again in
    // the destructor.
    previous_ = g_current;
    g_current = this;
    log_.SetConsole(options_.console);
    log_.SetConsoleLevels(options_.consoleLevels);
    std::uint64_t seed = 0;
    if (options_.seed) {
        seed = *options_.seed;
    } else {
        std::random_device os;
        // random_device yields 32 bits a call, so two draws fill the upper and lower halves of the
        // seed.
        seed = (static_cast<std::uint64_t>(os()) << 32) | os();
    }
    random_ = std::make_unique<RandomSource>(seed);
    time_ = std::make_unique<TimeState>();
    screen_ = std::make_unique<ScreenState>();
    screen_->width = options_.screenWidth;
    screen_->height = options_.screenHeight;
    input_ = std::make_unique<InputState>();
    auto resRoot = FindResources(options_.resourcesDir);
    resources_ = std::make_unique<ResourceStore>(resRoot);
    resources_->SetTemplateLoader(&SceneSerializer::LoadTemplateFile);
    settings_ = std::make_unique<ProjectSettings>();
    // Without the file the default-constructed settings stay in force.
    if (!resRoot.empty() && std::filesystem::exists(resRoot / "ProjectSettings.json"))
        *settings_ = ProjectSettings::Load(resRoot / "ProjectSettings.json");
    application_ = std::make_unique<ApplicationState>();
    application_->persistentDataPath = options_.dataDir.empty() ? DefaultDataDir() : options_.dataDir;
    if (!options_.logFile.empty()) {
        // Needs persistentDataPath for a relative path, so it cannot move above the line that sets
        // it. A file that cannot be opened costs a warning, not the start.
        auto path = options_.logFile.is_absolute() ? options_.logFile
                                                   : application_->persistentDataPath / options_.logFile;
        std::string why;
        if (!log_.OpenFile(path, &why))
            log_.Warning("The log file " + path.string() + " cannot be written (" + why +
                         "); logging to the console only");
    }
    application_->streamingAssetsPath =
        resRoot.empty() ? std::filesystem::path() : resRoot / "StreamingAssets";
    application_->systemLanguage = ParseSystemLanguage(
        options_.systemLanguage.empty() ? LanguageFromEnvironment() : options_.systemLanguage);
    application_->version = settings_->version;
    application_->productName = settings_->productName;
    world_ = std::make_unique<World>(*this);
    routines_ = std::make_unique<RoutineScheduler>(*this);
    scenes_ = std::make_unique<SceneSystem>(*world_, *resources_, *settings_);
    // Comes last because the registered functions may reach any part of the runtime through
    // Current().
    RuntimeInitialize::Run(RuntimeInitializeLoadType::BeforeSplashScreen);
    RuntimeInitialize::Run(RuntimeInitializeLoadType::BeforeSceneLoad);
}

Runtime::~Runtime() {
    // OnDisable, OnDestroy and singleton destructors may call Current(), which must mean this
    // runtime even if another is current by now.
    g_current = this;
    // Work started with RunAhead may still use the stores and singletons, so it has to end before
    // any of them goes.
    for (auto& work : ahead_) work.wait();
    Shutdown();
    // As the process ends, every object is disabled and destroyed (OnDisable, OnDestroy),
    // then the process singletons go, newest first.
    Guard("ending the runtime", [this] { world_->DestroyAll(); });
    // Suspended routines go while the singletons and the world that they may refer to still exist.
    routines_.reset();
    while (!singletonOrder_.empty()) singletonOrder_.pop_back();
    singletons_.clear();
    world_.reset();
    hooks_.clear();
    // A store still opening is waited for, and closed like one that was used.
    if (prefsOpening_.valid()) Guard("opening the preferences", [this] { prefsOpening_.get(); });
    // The preferences outlast the world and the singletons, so what those write while being
    // destroyed still has a store to go to.
    prefs_.reset();
    g_current = previous_;
}

const ProjectSettings& Runtime::settings() {
    return *settings_;
}

PrefsStore& Runtime::prefs() {
    if (!prefs_) {
        // get() empties the future, so valid() is false from then on and prefs_ alone tells that
        // the store is open.
        if (prefsOpening_.valid())
            prefs_ = prefsOpening_.get();
        else
            prefs_ = PrefsRecovery::Open(application_->persistentDataPath, log_);
    }
    return *prefs_;
}

void Runtime::RunAhead(std::function<void()> work) {
    // Finished ones are let go, so that a long session does not keep a list of them.
    std::erase_if(ahead_, [](std::future<void>& f) {
        // Dropping the future of an unfinished std::async task would block until the task ends; a
        // wait of zero seconds picks out those that are ready.
        return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    ahead_.push_back(std::async(std::launch::async, [work = std::move(work)] { Guard("work ahead", work); }));
}

void Runtime::OpenPrefsAhead() {
    if (prefs_ || prefsOpening_.valid()) return;
    // The logger serialises its callers; the store is used by no one else until prefs().
    prefsOpening_ = std::async(std::launch::async, [dir = application_->persistentDataPath, this] {
        return PrefsRecovery::Open(dir, log_);
    });
}

int Runtime::AddPhaseHook(FramePhase phase, PhaseHook hook) {
    hooks_.push_back({nextHookId_, phase, std::move(hook)});
    return nextHookId_++;
}

void Runtime::RemovePhaseHook(int id) {
    // The entry is blanked, not erased: a hook may remove itself or another while RunPhase walks
    // the list by index. RunPhase erases blank entries later.
    for (auto& h : hooks_)
        if (h.id == id) h.fn = nullptr;
}

void Runtime::RunPhase(FramePhase phase) {
    bool removed = false;
    // The size is read anew each turn, so a hook added for this phase by a running hook still runs
    // in the same pass.
    for (size_t i = 0; i < hooks_.size(); ++i) {
        if (hooks_[i].phase != phase) continue;
        if (!hooks_[i].fn) {
            removed = true;
            continue;
        }
        // Growing the vector or blanking the entry would destroy the function while it runs; the
        // copy keeps it alive.
        auto fn = hooks_[i].fn;  // a hook may add hooks
        Guard("frame phase", fn);
    }
    if (removed) std::erase_if(hooks_, [](const Hook& h) { return !h.fn; });
}

void Runtime::Step(double unscaledDt) {
    Runtime* saved = g_current;
    g_current = this;
    TimeState& t = *time_;
    // The tap may replace the frame time. It is given the number this frame is about to get, as
    // the counter has not moved yet.
    if (session_) unscaledDt = session_->BeginFrame(t.frameCount + 1, unscaledDt);
    t.frameCount++;
    t.unscaledDeltaTime = static_cast<float>(unscaledDt);
    // A long frame counts as at most maximumDeltaTime of game time.
    double dt = std::min<double>(unscaledDt, t.maximumDeltaTime) * t.timeScale;
    t.deltaTime = static_cast<float>(dt);
    t.time += dt;
    t.unscaledTime += unscaledDt;
    t.realtimeSinceStartup += unscaledDt;

    RunPhase(FramePhase::FrameBegin);
    scenes_->ProcessPending();
    world_->RunStarts();

    if (t.fixedDeltaTime > 0) {
        t.fixedAccumulator += dt;
        // With a fixed step of 0.02, a frame of 0.05 runs two steps and leaves 0.01; the next such
        // frame starts from 0.06 and runs three. The 1e-9 keeps a rounding error from putting off
        // a step that is due.
        while (t.fixedAccumulator + 1e-9 >= t.fixedDeltaTime) {
            t.fixedAccumulator -= t.fixedDeltaTime;
            t.fixedTime += t.fixedDeltaTime;
            t.inFixedStep = true;
            world_->RunFixedUpdate();
            RunPhase(FramePhase::PhysicsStep);
            RunPhase(FramePhase::AfterFixedStep);
            routines_->ResumeFixedUpdate();
            t.inFixedStep = false;
        }
    }

    // Uses unscaled time, which goes on while timeScale is 0.
    input_->BeginFrame(t.unscaledTime);
    world_->RunUpdate();
    routines_->ResumeUpdate();
    RunPhase(FramePhase::Tweens);
    world_->RunLateUpdate();
    RunPhase(FramePhase::Render);
    routines_->ResumeEndOfFrame();
    world_->FlushDestroyed(t.time);
    RunPhase(FramePhase::FrameEnd);
    if (session_) session_->EndFrame(t.frameCount);
    g_current = saved;
}

void Runtime::Run(double dt, long frames, double seconds, bool realtime) {
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    auto next = last;
    long n = 0;
    while (!quitRequested_) {
        // Limits and quit requests are tested between frames, so a frame once begun is completed.
        // The 1e-9 below stops sixty frames of 1/60 s, whose sum may fall just short of 1, from
        // needing one more.
        if (frames >= 0 && n >= frames) break;
        // Unscaled: a game that pauses itself with time scale 0 must not keep a run going for ever.
        if (seconds >= 0 && time_->unscaledTime >= seconds - 1e-9) break;
        double frameDt = dt;
        if (realtime) {
            // Paced to the target frame rate; each frame stands for the real time it took.
            int fps = time_->targetFrameRate > 0 ? time_->targetFrameRate : 60;
            // The deadline advances by a fixed amount from the last deadline, not from the wake-up
            // time, so small delays do not add up. At 60 frames a second that is about 16.7 ms.
            next += std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / fps));
            std::this_thread::sleep_until(next);
            auto now = clock::now();
            if (now - next > std::chrono::milliseconds(250))
                next = now;  // fell behind: don't rush to catch up
            // Measured from the last wake-up, so the given dt plays no part in a realtime run.
            frameDt = std::chrono::duration<double>(now - last).count();
            last = now;
        }
        Step(frameDt);
        ++n;
    }
}

void Runtime::SetPaused(bool paused) {
    if (paused_ == paused) return;
    // Asked only for a real change; a false answer leaves the focus as it is.
    if (session_ && !session_->FocusChange(paused)) return;
    ApplyPaused(paused);
}

void Runtime::ApplyPaused(bool paused) {
    // Tested again here because a replay calls this directly, without SetPaused.
    if (paused_ == paused) return;
    paused_ = paused;
    application_->isFocused = !paused;
    Runtime* saved = g_current;
    g_current = this;
    world_->BroadcastPause(paused);
    g_current = saved;
}

void Runtime::Shutdown() {
    if (shutDown_) return;
    // Set before the broadcast, so a quit callback that calls Shutdown again does nothing.
    shutDown_ = true;
    Runtime* saved = g_current;
    g_current = this;
    world_->BroadcastQuit();
    g_current = saved;
}

}  // namespace engine
