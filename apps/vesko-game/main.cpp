// vesko-game: starts the runtime, loads the first scene of the build list and runs
// the game, headless (fixed or real time, scripted input) or in a desktop window (the
// vesko-desktop module beside this executable).

#include <unistd.h>
#include <atomic>
#include <csignal>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

#include "engine/core/Application.h"
#include "engine/core/DateTime.h"
#include "engine/core/Input.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneSystem.h"
#include "engine/core/Time.h"
#include "engine/frontend/DesktopModule.h"
#include "engine/net/WebRequestSystem.h"
#include "engine/replay/ReplayBuild.h"
#include "engine/replay/ReplayClock.h"
#include "engine/replay/ReplayPlayer.h"
#include "engine/replay/ReplayReader.h"
#include "engine/replay/ReplayRecorder.h"
#include "framework/alert/AlertManager.h"
#include "framework/alert/AlertOK.h"
#include "framework/bootstrap/FrameworkConfig.h"
#include "framework/bootstrap/GI.h"
#include "framework/language/LanguageManager.h"
#include "game/RegisterTypes.h"
#include "game/bot/AutoPlay.h"
// The BI tracker's launch.
#include "engine/core/Application.h"
#include "engine/core/PlayerPrefs.h"
#include "framework/utility/UtilityDebug.h"
#include "sdk/SDKConfig.h"
#include "sdk/SDKEvent.h"
#include "sdk/VK.h"
#include "sdk/VKEditorConfig.h"
#include "sdk/services/bi/TarnBrindleBI.h"
// The Android host.
#include <filesystem>

#include "hosts/desktop/DesktopHost.h"
#include "hosts/desktop/OverlayAdvertDisplay.h"
#include "sdk/AndroidConfig.h"
#include "sdk/android/JavaBridge.h"
#ifdef VESKO_HAS_JNI
#include "sdk/android/jni/JniBridge.h"
#endif

namespace {

// Ctrl-C or a TERM ends the session the way closing the window does: the current frame
// ends, the quit callbacks run and the preferences are made durable.
std::atomic<bool> g_stopRequested{false};
extern "C" void OnStopSignal(int) {
    g_stopRequested = true;
}

const char* kUsage =
    "usage: vesko-game [options]\n"
    "  --headless          run without a window (null renderer and audio)\n"
    "  --data-dir DIR      the player's data folder (default $XDG_DATA_HOME/vesko-game)\n"
    "  --resources DIR     the packaged resources folder (default: next to the executable)\n"
    "  --frames N          stop after N frames\n"
    "  --seconds S         stop after S seconds of game time (unscaled: a paused game still stops)\n"
    "  --fixed-dt S        headless frame time in seconds (default 1/60)\n"
    "  --realtime          pace headless frames to real time at the target frame rate\n"
    "  --screen WxH        screen size in pixels (default 1080x1920)\n"
    "  --language NAME     the device language: a locale such as zh_CN.UTF-8 or en_US, or a name such\n"
    "                      as ChineseSimplified or English (default: LC_ALL, LC_MESSAGES, LANG);\n"
    "                      any Chinese shows the Simplified Chinese texts, anything else English\n"
    "  --script FILE       timed pointer and key events\n"
    "  --server URL        the studio's servers (vesko-server): the SDK API at URL, its files at URL/cdn/\n"
    "                      (default http://127.0.0.1:8600/)\n"
    "  --start-level       start each level at once, as the start control does\n"
    "  --autoplay          a bot plays levels and battles through the pointer and reports how they went\n"
    "  --autoplay-shop     --autoplay, and before each level the bot goes into the shop from the home\n"
    "                      overlay and buys and wears the cheapest character it can afford, then\n"
    "                      spins the fortune wheel once when it has 300 coins\n"
    "  --autoplay-skill S  the bot plays as a perfect (default), casual or slow player\n"
    "  --autoplay-upgrades --autoplay, and on the home overlay the bot first buys every upgrade\n"
    "                      level its coins pay for\n"
    "  --autoplay-refuse-consent  --autoplay, but the bot refuses the privacy terms (and their\n"
    "                      confirmation), so that start-up stops and the game quits\n"
    "  --scene NAME        start in the named scene instead of the first of the build list\n"
    "  --window WxH        the window's size in points (default 540x960)\n"
    "  --screenshot FILE   write a PNG of the frame at --at-seconds, then quit (frames run at\n"
    "                      --fixed-dt, so the moment is the same on every machine)\n"
    "  --at-seconds S      the game time of the screenshot (default 0: the first frame); a\n"
    "                      screenshot's random draws and wall clock are fixed (--seed, and noon of\n"
    "                      2027-01-01 at UTC+8), so the moment comes out the same on every run\n"
    "  --seed N            the session's random seed (default: drawn from the system)\n"
    "  --no-audio          no audio device (sound goes to the null back end)\n"
    "  --msaa N            the window's multisampling (default: 4 on a GPU, none on a software\n"
    "                      renderer such as Mesa's llvmpipe; screenshots take 4)\n"
    "  --log-file FILE     where every log line goes (default vesko-game.log in the data folder;\n"
    "                      the last run's log is kept as FILE.1)\n"
    "  --verbose           every log line on the console too (by default it shows the bot's\n"
    "                      lines, warnings and exceptions); VESKO_VERBOSE=1 does the same\n"
    "  --show-alert KIND   2 s into the run, show a toast, the loading panel or a confirmation alert\n"
    "                      (KIND: toast, loading, alert; the alert's OK quits, Cancel closes it)\n"
    "  --has-window        exit 0 when this build has the desktop front end (its module is\n"
    "                      present and loads), 1 otherwise\n"
    "  --bi-app ID         the game's app id at the BI tracking service (or $VESKO_BI_APP); its\n"
    "                      signing key comes from $VESKO_BI_KEY or the first line of --bi-key-file\n"
    "                      FILE, never from the command line. Without both the tracker stays off\n"
    "  --bi-key-file FILE  the file holding the BI signing key\n"
    "  --bi-url URL        the BI tracking service (default: the --server address)\n"
    "  --archives 1|2      cloud archives on: the SDK runs on the development platform with archives\n"
    "                      enabled, uploading and restoring through channel 1 (JSON, Base64) or 2\n"
    "                      (gzip); off by default\n"
    "  --record FILE       write a replay of the session to FILE as it is played\n"
    "  --replay FILE       play FILE back (headless and unpaced; --realtime paces it, --window WxH\n"
    "                      shows it) and check its digests: exit 0 when every one matches, 1 at\n"
    "                      the first frame that differs\n"
    "  --at-frame N        with --replay: the frame of --screenshot\n"
    "  --any-build         with --replay: play a record of another build (version or data) too\n"
    "  --host desktop|jvm  the Android host the game talks to: the in-process desktop stand-in\n"
    "                      (default) or the Java stand-in in a JVM, through JNI\n"
    "  --adverts overlay|instant  how the desktop host shows adverts: full-screen overlays\n"
    "                      with a countdown and a close control (a video pays only when watched\n"
    "                      to its end) and a banner strip, or nothing on screen with every advert\n"
    "                      over after 0.5 s, watched (default: overlay in an interactive window,\n"
    "                      instant otherwise); the bot takes the rewarded offers with overlays\n"
    "                      (and with --host jvm)\n"
    "  --help              this text\n";

struct Args {
    bool headless = false;
    engine::RuntimeOptions options;
    long frames = -1;
    double seconds = -1;
    double fixedDt = 1.0 / 60.0;
    bool realtime = false;
    std::string script;
    engine::DesktopOptions desktop;
    bool startLevel = false;
    bool autoplay = false;
    bool autoplayShop = false;
    bool refuseConsent = false;
    std::string scene;   // empty: the first scene of the build list
    std::string server;  // empty: the shipped addresses
    bool verbose = false;
    AutoPlay::Skill skill;
    std::string skillName = "perfect";
    bool autoplayUpgrades = false;
    std::string biApp, biKeyFile, biUrl;
    std::string biReplayKey;  // a replay's stand-in key (its requests never leave)
    int archives = 0;         // 0: off; 1 or 2: the archive channel
    std::string showAlert;    // empty: none
    std::string record;
    std::string replay;
    long atFrame = -1;
    bool anyBuild = false;
    bool windowAsked = false;
    std::set<std::string> given;  // the options on the command line
    std::string host = "desktop";
    std::string adverts;  // empty: by the kind of run
};

// Exits with 2, to be told apart from the 1 that main returns for a failed run. std::exit does not
// unwind the stack, so destructors of the callers' locals do not run.
[[noreturn]] void Usage(const std::string& error) {
    std::fprintf(stderr, "vesko-game: %s\n%s", error.c_str(), kUsage);
    std::exit(2);
}

double ParseNumber(const char* flag, const char* text, bool integer) {
    char* end = nullptr;
    double v = std::strtod(text, &end);
    // The number must reach to the end of the text, so "5s" fails. Writing !(v >= 0) rather than v
    // < 0 also refuses NaN. For an integer, 2.5 is cut to 2 by the cast, differs and is refused,
    // while 1e3 passes as 1000.
    if (!end || *end || !(v >= 0) || (integer && v != static_cast<long>(v)))
        Usage(std::string("bad value for ") + flag + ": '" + text + "'");
    return v;
}

Args Parse(int argc, char** argv) {
    Args a;
    a.options.logFile = "vesko-game.log";
    if (const char* v = std::getenv("VESKO_VERBOSE"); v && *v && std::strcmp(v, "0") != 0) a.verbose = true;
    for (int i = 1; i < argc; ++i) {
        std::string f = argv[i];
        a.given.insert(f);
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) Usage("missing value for " + f);
            return argv[++i];
        };
        if (f == "--help" || f == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else if (f == "--has-window") {
            std::string why;
            if (engine::DesktopModule::Available(&why)) std::exit(0);
            std::fprintf(stderr, "vesko-game: no desktop front end: %s\n", why.c_str());
            std::exit(1);
        } else if (f == "--headless") {
            a.headless = true;
        } else if (f == "--data-dir") {
            a.options.dataDir = value();
        } else if (f == "--resources") {
            a.options.resourcesDir = value();
        } else if (f == "--frames") {
            a.frames = static_cast<long>(ParseNumber("--frames", value(), true));
        } else if (f == "--seconds") {
            a.seconds = ParseNumber("--seconds", value(), false);
        } else if (f == "--fixed-dt") {
            a.fixedDt = ParseNumber("--fixed-dt", value(), false);
            if (a.fixedDt <= 0) Usage("--fixed-dt must be positive");
        } else if (f == "--realtime") {
            a.realtime = true;
        } else if (f == "--screen") {
            std::string s = value();
            int w = 0, h = 0;
            char extra = 0;
            if (std::sscanf(s.c_str(), "%dx%d%c", &w, &h, &extra) != 2 || w <= 0 || h <= 0)
                Usage("bad value for --screen: '" + s + "' (expected WxH)");
            a.options.screenWidth = w;
            a.options.screenHeight = h;
        } else if (f == "--window") {
            std::string s = value();
            int w = 0, h = 0;
            char extra = 0;
            if (std::sscanf(s.c_str(), "%dx%d%c", &w, &h, &extra) != 2 || w <= 0 || h <= 0)
                Usage("bad value for --window: '" + s + "' (expected WxH)");
            a.desktop.width = w;
            a.desktop.height = h;
            a.windowAsked = true;
        } else if (f == "--screenshot") {
            a.desktop.screenshot = value();
        } else if (f == "--at-seconds") {
            a.desktop.atSeconds = ParseNumber("--at-seconds", value(), false);
        } else if (f == "--no-audio") {
            a.desktop.audio = false;
        } else if (f == "--msaa") {
            a.desktop.samples = static_cast<int>(ParseNumber("--msaa", value(), true));
        } else if (f == "--seed") {
            a.options.seed = static_cast<std::uint64_t>(ParseNumber("--seed", value(), true));
        } else if (f == "--log-file") {
            a.options.logFile = value();
            if (a.options.logFile.empty()) Usage("--log-file needs a file name");
        } else if (f == "--verbose") {
            a.verbose = true;
        } else if (f == "--language") {
            std::string lang = value();
            if (engine::ParseSystemLanguage(lang) == engine::SystemLanguage::Unknown)
                Usage("unknown language for --language: '" + lang +
                      "' (expected a locale such as zh_CN or en_US, "
                      "or ChineseSimplified, English, ...)");
            a.options.systemLanguage = lang;
        } else if (f == "--adverts") {
            a.adverts = value();
            if (a.adverts != "overlay" && a.adverts != "instant")
                Usage("bad value for --adverts: '" + a.adverts + "' (overlay or instant)");
        } else if (f == "--show-alert") {
            a.showAlert = value();
            if (a.showAlert != "toast" && a.showAlert != "loading" && a.showAlert != "alert")
                Usage("bad value for --show-alert: '" + a.showAlert + "' (expected toast, loading or alert)");
        } else if (f == "--start-level") {
            a.startLevel = true;
        } else if (f == "--autoplay") {
            a.autoplay = true;
        } else if (f == "--autoplay-shop") {
            a.autoplay = true;
            a.autoplayShop = true;
        } else if (f == "--autoplay-refuse-consent") {
            a.autoplay = true;
            a.refuseConsent = true;
        } else if (f == "--autoplay-skill") {
            const std::string name = value();
            if (!AutoPlay::Skill::Named(name, a.skill))
                Usage("bad value for --autoplay-skill: '" + name + "' (perfect, casual or slow)");
            a.skillName = name;
        } else if (f == "--autoplay-upgrades") {
            a.autoplay = true;
            a.autoplayUpgrades = true;
        } else if (f == "--scene") {
            a.scene = value();
        } else if (f == "--script") {
            a.script = value();
        } else if (f == "--server") {
            std::string url = value();
            if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0)
                Usage("bad value for --server: '" + url + "' (expected http://HOST:PORT/)");
            if (url.back() != '/') url += '/';
            a.server = url;
        } else if (f == "--host") {
            a.host = value();
            if (a.host != "desktop" && a.host != "jvm")
                Usage("bad value for --host: '" + a.host + "' (desktop or jvm)");
#ifndef VESKO_HAS_JNI
            if (a.host == "jvm")
                Usage("--host jvm: this build has no JNI bridge (no JDK was found when it was configured)");
#endif
        } else if (f == "--bi-app") {
            a.biApp = value();
        } else if (f == "--bi-key-file") {
            a.biKeyFile = value();
        } else if (f == "--bi-url") {
            std::string url = value();
            if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0)
                Usage("bad value for --bi-url: '" + url + "' (expected http://HOST:PORT)");
            a.biUrl = url;
        } else if (f == "--archives") {
            std::string channel = value();
            if (channel != "1" && channel != "2")
                Usage("bad value for --archives: '" + channel + "' (expected 1 or 2)");
            a.archives = channel[0] - '0';
        } else if (f == "--record") {
            a.record = value();
        } else if (f == "--replay") {
            a.replay = value();
        } else if (f == "--at-frame") {
            a.atFrame = static_cast<long>(ParseNumber("--at-frame", value(), true));
        } else if (f == "--any-build") {
            a.anyBuild = true;
        } else {
            Usage("unknown option " + f);
        }
    }
    return a;
}

// What --show-alert shows, in the player's language, as the game would.
void ShowAlert(const std::string& kind) {
    using VeskoFramework::GI;
    VeskoFramework::LanguageManager& lang = GI::Language();
    if (kind == "toast") {
        GI::Alert().Show(lang.GetText("game_video_fail"), 1.6f);
    } else if (kind == "loading") {
        GI::Alert().ShowLoading(7, lang.GetText("game_loading"));
    } else if (VeskoFramework::AlertOK* alert = GI::Alert().AlertOkAndCancel(
                   lang.GetText("game_exit_message"), [] { engine::Application::Quit(); }, nullptr)) {
        alert->SetTitleText(lang.GetText("game_exit_title"));
    }
}

// The BI tracker's app id: the option's, else the environment's.
std::string BIApp(const Args& args) {
    if (!args.biApp.empty()) return args.biApp;
    const char* env = std::getenv("VESKO_BI_APP");
    return env ? env : "";
}

// The BI tracker starts once the SDK's start-up is over (the player's id is known then)
// with the app id and key of the settings; without them it stays off, said once. The key
// is only handed to the tracker: it is not logged, and not stored.
void StartBI(const Args& args) {
    std::string app = BIApp(args);
    std::string key = args.biReplayKey;
    if (!key.empty()) {
    } else if (!args.biKeyFile.empty()) {
        std::string text = engine::ReadFileBytes(args.biKeyFile);
        key = text.substr(0, text.find_first_of("\r\n"));
        if (key.empty()) throw std::runtime_error("--bi-key-file " + args.biKeyFile + " holds no key");
    } else if (const char* env = std::getenv("VESKO_BI_KEY")) {
        key = env;
    }
    if (app.empty() || key.empty()) {
        VeskoFramework::Utility::Debug::Log(
            "TarnBrindleBI is off: no app id (--bi-app, VESKO_BI_APP) or key (VESKO_BI_KEY, --bi-key-file)");
        return;
    }
    using VeskoSDK::TarnBrindleBI;
    TarnBrindleBI::APPID = app;
    TarnBrindleBI::APPKey = key;
    std::string url = !args.biUrl.empty() ? args.biUrl : args.server;
    while (!url.empty() && url.back() == '/') url.pop_back();
    if (!url.empty()) TarnBrindleBI::APIURL = url;
    VeskoSDK::SDKEvent::InitComplete().Add([] {
        TarnBrindleBI& bi = VeskoSDK::VK::BrindleBI();
        bi.Init();
        const int level = engine::PlayerPrefs::GetInt("CurrentLevel", 0) + 1;
        bi.TrackLogin(engine::SystemLanguageName(engine::Application::systemLanguage()), level, -1);
    });
}

// The SDK on the development platform with cloud archives on the given channel, started
// before the first scene: the splash's own start then finds it running and goes on.
void StartWithArchives(int channel) {
    VeskoSDK::SDKConfig::AddEditorComponent = true;
    VeskoSDK::VKEditorConfig::IsArchive = true;
    VeskoSDK::SDKConfig::ArchivesChannel = channel;
    VeskoSDK::VK::Init();
}

// Requests the quit callbacks sent (the archive upload) get a few seconds to be answered,
// frame by frame, before the process ends and would cut them off.
void FinishTransfers(engine::Runtime& rt) {
    constexpr double kFrame = 1.0 / 60;
    auto* web = rt.FindSingleton<engine::WebRequestSystem>();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (web && web->inFlight() > 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::duration<double>(kFrame));
        rt.Step(kFrame);
    }
}

// Whether the desktop host's adverts are on screen. A player at the window closes them; a
// run that nobody watches (headless, a script, a screenshot of another moment) must not
// stop under one.
bool OverlayAdverts(const Args& args) {
    if (!args.adverts.empty()) return args.adverts == "overlay";
    return !args.headless && args.desktop.screenshot.empty();
}

// The Android host that the platform reaches: it logs in to the same server as the game.
void UseAndroidHost(const Args& args) {
    // This game asks for the privacy consent and the player's real name in the SDK's own
    // dialogs on Android too: its host leaves both to it.
    VeskoSDK::AndroidConfig::IsPrivacy = true;
    VeskoSDK::AndroidConfig::IsRealName = true;
    const std::string server = VeskoFramework::FrameworkConfig::BaseUrl();
    const std::string dataDir = engine::Application::persistentDataPath();
    // The desktop's stand-in of the device gallery.
    VeskoSDK::AndroidConfig::AlbumDirectory = dataDir + "/DCIM/Camera";
#ifdef VESKO_HAS_JNI
    if (args.host == "jvm") {
        const std::filesystem::path jar =
            std::filesystem::canonical("/proc/self/exe").parent_path() / "vesko-android-host.jar";
        auto bridge = VeskoSDK::JniBridge::Start(jar.string());
        // An unpaced headless run plays minutes of game in a second of the host's wall
        // clock: there the host's videos end at once instead of after a second.
        const std::string rewardDelayMs = args.headless && !args.realtime ? "0" : "1000";
        for (const auto& [key, value] : {std::pair{"server", server}, std::pair{"dataDir", dataDir},
                                         std::pair{"rewardDelayMs", rewardDelayMs}})
            bridge->CallStatic(VeskoSDK::JavaHost::HostSettings, "set",
                               "(Ljava/lang/String;Ljava/lang/String;)V", {std::string(key), value});
        VeskoSDK::JavaBridge::Use(bridge);
        return;
    }
#endif
    hosts::DesktopHost::Settings settings;
    settings.serverUrl = server;
    settings.dataDir = dataDir;
    auto host = std::make_shared<hosts::DesktopHost>(settings);
    if (OverlayAdverts(args)) host->SetAdvertDisplay(std::make_shared<hosts::OverlayAdvertDisplay>());
    VeskoSDK::JavaBridge::Use(host);
}

// What a session sets up before its first scene, the same for a replay as for the run it
// recorded: the servers, the panels' reference resolution, the debug alert, the BI tracker,
// the bot and the archive platform.
void PrepareSession(engine::Runtime& rt, const Args& args, int width, int height) {
    if (!args.server.empty()) {
        VeskoFramework::FrameworkConfig::BaseUrl = args.server;
        VeskoFramework::FrameworkConfig::DataUrl = args.server + "cdn/";
    }
    UseAndroidHost(args);
    // The game's screens are laid out for a portrait phone (1080 x 1920): its panels take
    // the portrait templates, unless the screen itself is landscape.
    VeskoFramework::FrameworkConfig::ReferenceResolution =
        width > height ? engine::Vector2{1920, 1080} : engine::Vector2{1080, 1920};
    if (!args.showAlert.empty()) {
        // The runtime may copy its hooks: the flag is shared by every copy.
        auto shown = std::make_shared<bool>(false);
        rt.AddPhaseHook(engine::FramePhase::FrameBegin, [&rt, kind = args.showAlert, shown] {
            if (*shown || rt.time().time < 2.0) return;
            *shown = true;
            ShowAlert(kind);
        });
    }
    StartBI(args);
    if (args.startLevel || args.autoplay) {
        AutoPlay::Configure(args.skill, args.autoplayUpgrades);
        // The offers take a video each: the bot takes them where there is one to watch.
        AutoPlay::ConfigureOffers(args.autoplay && (OverlayAdverts(args) || args.host == "jvm"));
        AutoPlay::Install(args.startLevel, args.autoplay, args.autoplayShop, args.refuseConsent);
    }
    if (args.archives) StartWithArchives(args.archives);
}

// How the session was started, as a replay needs it to start the same way.
std::map<std::string, std::string> SessionOptions(const Args& a) {
    std::map<std::string, std::string> s;
    if (!a.scene.empty()) s["scene"] = a.scene;
    if (!a.server.empty()) s["server"] = a.server;
    if (!a.options.systemLanguage.empty()) s["language"] = a.options.systemLanguage;
    if (a.startLevel) s["startLevel"] = "1";
    if (a.autoplay) s["autoplay"] = "1";
    if (a.autoplayShop) s["autoplayShop"] = "1";
    if (a.skillName != "perfect") s["autoplaySkill"] = a.skillName;
    if (a.autoplayUpgrades) s["autoplayUpgrades"] = "1";
    if (a.refuseConsent) s["autoplayRefuseConsent"] = "1";
    if (a.archives) s["archives"] = std::to_string(a.archives);
    if (!a.showAlert.empty()) s["showAlert"] = a.showAlert;
    if (a.host != "desktop") s["host"] = a.host;
    // The advert display the run had, chosen or by its kind (a replay runs headless).
    s["adverts"] = OverlayAdverts(a) ? "overlay" : "instant";
    // The BI tracker's app and address, never its key: a replay answers its requests from
    // the record and signs with a stand-in.
    if (!BIApp(a).empty()) s["biApp"] = BIApp(a);
    if (!a.biUrl.empty()) s["biUrl"] = a.biUrl;
    return s;
}

// The options a replay takes from its record refuse to be given again.
void CheckReplayOptions(const Args& a) {
    for (const char* f : {"--record",
                          "--seed",
                          "--script",
                          "--scene",
                          "--server",
                          "--language",
                          "--start-level",
                          "--autoplay",
                          "--autoplay-shop",
                          "--autoplay-skill",
                          "--autoplay-upgrades",
                          "--autoplay-refuse-consent",
                          "--archives",
                          "--show-alert",
                          "--host",
                          "--adverts",
                          "--bi-app",
                          "--bi-key-file",
                          "--bi-url",
                          "--screen",
                          "--data-dir",
                          "--frames",
                          "--seconds",
                          "--fixed-dt",
                          "--at-seconds"})
        if (a.given.count(f))
            Usage(std::string("--replay plays the session as it was recorded: ") + f + " cannot go with it");
    if (a.atFrame >= 0 && a.desktop.screenshot.empty()) Usage("--at-frame goes with --screenshot");
    if (!a.desktop.screenshot.empty() && a.headless) Usage("--screenshot needs the window (drop --headless)");
}

// A folder of its own for the replayed session's data, removed when the replay ends.
struct ScratchDir {
    std::filesystem::path path;
    ScratchDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "vesko-replay-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a folder for the replay's data");
        path = tmpl;
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

int Replay(Args& args) {
    CheckReplayOptions(args);
    engine::ReplayData data = engine::ReplayReader::Read(args.replay);
    const long total = static_cast<long>(data.frames.size());
    if (args.atFrame > total)
        Usage("--at-frame " + std::to_string(args.atFrame) + " is past the record's " +
              std::to_string(total) + " frames");
    ScratchDir scratch;
    engine::ReplayPlayer::PrepareDataDir(data, scratch.path);
    // A copy: the record goes to the player below.
    auto session = data.header.session;
    engine::RuntimeOptions options = args.options;
    options.dataDir = scratch.path;
    options.screenWidth = data.header.screenWidth;
    options.screenHeight = data.header.screenHeight;
    options.seed = data.header.seed;
    if (session.count("language")) options.systemLanguage = session["language"];
    // Headless unless the window is asked for: a replay is a check first.
    const bool window = args.windowAsked || !args.desktop.screenshot.empty();
    options.headless = !window;
    game::RegisterTypes();
    engine::Runtime rt(options);
    if (std::string why = engine::ReplayBuild::Difference(rt, data); !why.empty()) {
        if (!args.anyBuild) {
            std::fprintf(stderr,
                         "vesko-game: %s was recorded on another build (%s); --any-build plays it anyway\n",
                         args.replay.c_str(), why.c_str());
            return 1;
        }
        std::fprintf(stderr, "vesko-game: %s was recorded on another build (%s); playing it anyway\n",
                     args.replay.c_str(), why.c_str());
    }
    Args recorded;
    if (session.count("server")) recorded.server = session["server"];
    recorded.startLevel = session.count("startLevel") > 0;
    recorded.autoplay = session.count("autoplay") > 0;
    recorded.autoplayShop = session.count("autoplayShop") > 0;
    if (session.count("autoplaySkill") && !AutoPlay::Skill::Named(session["autoplaySkill"], recorded.skill))
        throw std::runtime_error(args.replay + ": unknown bot skill '" + session["autoplaySkill"] + "'");
    recorded.autoplayUpgrades = session.count("autoplayUpgrades") > 0;
    recorded.refuseConsent = session.count("autoplayRefuseConsent") > 0;
    if (session.count("archives")) recorded.archives = std::stoi(session["archives"]);
    if (session.count("showAlert")) recorded.showAlert = session["showAlert"];
    if (session.count("host")) recorded.host = session["host"];
    if (session.count("adverts")) recorded.adverts = session["adverts"];
    if (session.count("biApp")) {
        recorded.biApp = session["biApp"];
        recorded.biReplayKey = "replay";
        if (session.count("biUrl")) recorded.biUrl = session["biUrl"];
    }
    engine::ReplayPlayer player(rt, std::move(data));
    VeskoSDK::JavaBridge::SetAnswerLog(&player);
    // The runtime's last objects may still reach the host as it goes: past the player.
    std::shared_ptr<void> unlog(nullptr, [](void*) { VeskoSDK::JavaBridge::SetAnswerLog(nullptr); });
    std::unique_ptr<engine::FrontEnd> desktop;
    if (window) {
        if (!args.desktop.screenshot.empty()) {
            args.desktop.fixedDt = 1.0 / 60;  // unpaced: the player gives each frame its step
            args.desktop.atSeconds = player.TimeAfter(args.atFrame < 0 ? 0 : args.atFrame);
        }
        try {
            desktop = engine::DesktopModule::Create(rt, args.desktop);
        } catch (const std::exception& e) {
            if (!args.desktop.screenshot.empty()) throw;
            std::fprintf(stderr, "vesko-game: %s; running headless\n", e.what());
        }
    }
    PrepareSession(rt, recorded, options.screenWidth, options.screenHeight);
    if (session.count("scene"))
        rt.scenes().Request(session["scene"], engine::LoadSceneMode::Single, false);
    else
        rt.scenes().Request(0, engine::LoadSceneMode::Single, false);
    if (desktop) {
        while (!player.done() && desktop->Frame()) {
        }
        desktop->Finish();
    } else {
        using clock = std::chrono::steady_clock;
        auto next = clock::now();
        while (!player.done() && !rt.quitRequested()) {
            if (args.realtime) {
                next += std::chrono::duration_cast<clock::duration>(
                    std::chrono::duration<double>(player.nextStep()));
                std::this_thread::sleep_until(next);
            }
            rt.Step(player.nextStep());
        }
        rt.Shutdown();
    }
    if (player.failed()) {
        std::printf("replay: %s\n", player.failure().c_str());
        return 1;
    }
    if (desktop && desktop->screenshotWritten()) {
        std::printf("replay: %ld frames to the screenshot, digests match\n", player.framesPlayed());
        return 0;
    }
    if (player.framesPlayed() < total) {
        std::printf("replay: stopped after %ld of %ld frames\n", player.framesPlayed(), total);
        return 1;
    }
    std::printf("replay: %ld frames, digests match\n", total);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Args args = Parse(argc, argv);
    if (!args.replay.empty()) {
        try {
            return Replay(args);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "vesko-game: %s\n", e.what());
            return 1;
        }
    }
    if (args.atFrame >= 0 || args.anyBuild) Usage("--at-frame and --any-build go with --replay");
    if (args.headless && !args.desktop.screenshot.empty())
        Usage("--screenshot needs the window (drop --headless)");
    args.options.headless = args.headless;
    const bool fixedMoment = !args.desktop.screenshot.empty() && args.record.empty();
    if (fixedMoment && !args.options.seed) args.options.seed = 20270101;
    // The game's channels log chatter at error level (a line per shot): a quiet console shows
    // warnings and caught exceptions; the log file has everything.
    if (!args.verbose)
        args.options.consoleLevels =
            engine::LogLevelBit(engine::LogLevel::Warning) | engine::LogLevelBit(engine::LogLevel::Exception);
    try {
        // Scenes name their components by type name: every layer's types, before the first load.
        game::RegisterTypes();
        engine::Runtime rt(args.options);
        // The session clock of a record, started at a fixed moment (the process ends with it).
        if (fixedMoment)
            engine::ReplayClock::Install(
                rt, engine::DateTime(2027, 1, 1, 4, 0, 0, 0, engine::DateTimeKind::Utc).Ticks(), 8 * 3600);
        std::signal(SIGINT, OnStopSignal);
        std::signal(SIGTERM, OnStopSignal);
        rt.AddPhaseHook(engine::FramePhase::FrameBegin, [&rt] {
            if (g_stopRequested) rt.RequestQuit();
        });
        if (!args.script.empty()) {
            std::string text = engine::ReadFileBytes(args.script);
            rt.input().AddScript(engine::ParseInputScript(text, args.script));
        }
        // The window's module (and SDL2, GL) is loaded here only: a headless run never maps it.
        std::unique_ptr<engine::FrontEnd> desktop;
        if (!args.headless) {
            args.desktop.frames = args.frames;
            args.desktop.seconds = args.seconds;
            // A screenshot is of a moment of game time, whatever the machine's speed.
            if (!args.desktop.screenshot.empty()) {
                args.desktop.fixedDt = args.fixedDt;
                // A picture is not paced: it gets smooth edges on any renderer.
                if (args.desktop.samples < 0) args.desktop.samples = 4;
            }
            try {
                desktop = engine::DesktopModule::Create(rt, args.desktop);
            } catch (const std::exception& e) {
                if (!args.desktop.screenshot.empty()) throw;
                std::fprintf(stderr, "vesko-game: %s; running headless\n", e.what());
            }
        }
        std::unique_ptr<engine::ReplayRecorder> recorder;
        if (!args.record.empty())
            recorder = std::make_unique<engine::ReplayRecorder>(rt, args.record, SessionOptions(args));
        if (recorder) VeskoSDK::JavaBridge::SetAnswerLog(recorder.get());
        std::shared_ptr<void> unlog(nullptr, [](void*) { VeskoSDK::JavaBridge::SetAnswerLog(nullptr); });
        // After the last frame, before the quit sequence: the record ends where play did.
        auto endRecord = [&]() -> bool {
            if (!recorder) return true;
            std::string error;
            if (!recorder->Finish(&error)) {
                std::fprintf(stderr, "vesko-game: %s\n", error.c_str());
                return false;
            }
            std::printf("record: %ld frames in %s\n", recorder->frames(), args.record.c_str());
            return true;
        };
        PrepareSession(rt, args, args.headless ? args.options.screenWidth : args.desktop.width,
                       args.headless ? args.options.screenHeight : args.desktop.height);
        // The first scene reads the player's progress as it wakes: the store opens meanwhile.
        rt.OpenPrefsAhead();
        if (args.scene.empty())
            rt.scenes().Request(0, engine::LoadSceneMode::Single, false);
        else
            rt.scenes().Request(args.scene, engine::LoadSceneMode::Single, false);
        bool recorded = true;
        if (desktop) {
            while (desktop->Frame()) {
            }
            recorded = endRecord();
            desktop->Finish();
            if (!args.desktop.screenshot.empty() && !desktop->screenshotWritten()) {
                std::fprintf(stderr, "vesko-game: the run ended before %g s; no screenshot taken\n",
                             args.desktop.atSeconds);
                return 1;
            }
        } else {
            rt.Run(args.fixedDt, args.frames, args.seconds, args.realtime);
            recorded = endRecord();
            rt.Shutdown();
        }
        if (args.archives) FinishTransfers(rt);
        if (!recorded) return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vesko-game: %s\n", e.what());
        return 1;
    }
    return 0;
}
