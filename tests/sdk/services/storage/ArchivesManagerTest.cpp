// Cloud archives against a real vesko-server on both channels: values written through the
// local store wrapper are uploaded on the timer, at 100 entries, on pause and on quit, and a
// reinstall on the same account (a data folder holding only the player's identity) gets them
// back at start-up. Servers that are down, fail, answer garbage or die mid-upload lose no
// pending entry. Then the pool's own rules, which need no server.

#include <gtest/gtest.h>

#include "TestRuntime.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "LocalHttpServer.h"
#include "ServerProcess.h"
#include "TestCommand.h"
#include "TestFiles.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "framework/bootstrap/FrameworkConfig.h"
#include "framework/utility/UtilityEcryption.h"
#include "sdk/SDKConfig.h"
#include "sdk/SDKEvent.h"
#include "sdk/VK.h"
#include "sdk/VKEditorConfig.h"
#include "sdk/VKSDKBase.h"
#include "sdk/VKSDKManager.h"
#include "sdk/services/storage/ArchivesManager.h"
#include "sdk/services/storage/StoragerManager.h"

using namespace VeskoSDK;
using engine::PlayerPrefs;
using nlohmann::json;

namespace {

// The player's identity. Copying this one value into an empty data folder makes it the same
// account on a new device, which is how the reinstall tests work.
constexpr const char* kUuidKey = "vesko_sdk_openid_uuid";

// One run of the game's process on a data folder: the SDK on the development platform with
// archives on `channel`, pointed at `baseUrl`.
struct Device {
    // `beforeStart` runs after the settings and the consent are in place but before VK::Init. A
    // test can use it to preload PlayerPrefs, or to override a switch set here, such as IsArchive.
    Device(const std::filesystem::path& dir, int channel, const std::string& baseUrl,
           std::function<void()> beforeStart = {}) {
        engine::RuntimeOptions o;
        o.console = false;
        o.dataDir = dir;
        o.resourcesDir = VESKO_SOURCE_DIR "/resources";
        rt = std::make_unique<engine::Runtime>(o);
        log = std::make_unique<engine::LogCapture>(rt->log());
        VeskoFramework::FrameworkConfig::BaseUrl = baseUrl;
        SDKConfig::AddEditorComponent = true;
        VKEditorConfig::IsArchive = true;
        SDKConfig::ArchivesChannel = channel;
        // The shipped configuration asks for the privacy consent, the stage before the
        // archive's: this player gave it before (written past the store, so that it is no
        // entry of the archive pool).
        engine::PlayerPrefs::SetInt("vk_isPrivacy", 1);
        if (beforeStart) beforeStart();
        VK::Init();
        started = StepUntil(
            [] { return VKSDKManager::Instance().GetChainState() == VKSDKManager::ChainState::Ended; });
    }
    // A test may already have called Quit, or have dropped the runtime by hand to imitate a
    // process that was cut off. In both cases `rt` is empty and nothing more is sent.
    ~Device() {
        if (rt) Quit();
    }
    // Frames of 1/60 s until `done` holds or a few seconds of real time have passed.
    bool StepUntil(const std::function<bool()>& done, double realSeconds = 8) {
        return vesko::test::StepUntil(*rt, done, realSeconds);
    }
    ArchivesManager& archives() { return VK::Archives(); }
    // Every send answered: nothing in flight.
    bool Settled() {
        // Answers are taken in while frames run, so the wait has to step the runtime. It gives
        // false if an upload is still open when the time is up.
        return StepUntil([this] { return archives().UploadsInFlight() == 0; });
    }
    // The quit callbacks, then frames until their uploads are answered, then the end.
    void Quit() {
        // Shutdown runs the quit callbacks, which start the last uploads. The runtime must live on
        // until Settled has seen the answers, and the log capture has to go before it.
        rt->Shutdown();
        Settled();
        log.reset();
        rt.reset();
    }
    // Copies the SDK's identity headers, so that a test can still ask the server about this player
    // after the Device is gone.
    httplib::Headers Identity() {
        httplib::Headers h;
        for (const auto& [k, v] : VK::SDK()->GetHttpHeader()) h.emplace(k, v);
        return h;
    }

    std::unique_ptr<engine::Runtime> rt;
    std::unique_ptr<engine::LogCapture> log;
    bool started = false;
};

// The player's archive as the server holds it: stored key -> entry.
json ServerArchive(const vesko::test::ServerProcess& server, const httplib::Headers& identity) {
    // Asks with its own client and not through the SDK, so it shows what the server really holds.
    // If there is no answer or no 200, it returns a null value, on which `contains` is false; a
    // caller can therefore poll until the archive appears.
    httplib::Client c("127.0.0.1", server.port());
    auto r = c.Get("/mini/archives/mongoGetArchives?gameVersion=1", identity);
    if (!r || r->status != 200) return json();
    const std::string text = VeskoFramework::Utility::Ecryption::GzipDecrypt(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(r->body.data()), r->body.size()));
    // The archive is JSON inside JSON: the unzipped body holds `archivesContent` as text, that
    // text is an object from key to text, and each of those texts is an entry to be parsed once
    // more.
    json content = json::parse(json::parse(text)["archivesContent"].get<std::string>());
    json entries = json::object();
    for (auto& [k, v] : content.items()) entries[k] = json::parse(v.get<std::string>());
    return entries;
}

// The expected form of one entry. In these tests `t` is 0 for a string, 1 for an int and 2 for a
// float.
json Entry(int t, const std::string& k, const json& v) {
    return json{{"t", t}, {"k", k}, {"v", v}};
}

// Gives the keys in pool order, so a test can compare the whole list and not just look for a key.
std::vector<std::string> PendingKeys() {
    std::vector<std::string> keys;
    for (const Category& c : ArchivesManager::Instance().Pending()) keys.push_back(c.k);
    return keys;
}

bool IsPending(const std::string& key) {
    const std::vector<std::string> keys = PendingKeys();
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// The command's output may end with a line break or spaces, which would spoil the exact
// comparisons.
std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

// Reads or writes a data folder from outside through the vesko-prefs tool, so it works on folders
// that no runtime in this process has open.
std::string Prefs(const std::filesystem::path& dir, const std::string& args) {
    return Trimmed(
        vesko::test::RunCommand(VESKO_BINARY_DIR "/bin/vesko-prefs --data-dir " + dir.string() + " " + args));
}

// The parameter is the archive channel; each TEST_P below runs once for 1 and once for 2.
class Archives : public ::testing::TestWithParam<int> {};

}  // namespace

TEST_P(Archives, UploadedOnTimerAtPoolSizeOnPauseAndOnQuitThenRestoredOnAReinstall) {
    const int channel = GetParam();
    vesko::test::ServerProcess server;
    const auto first = vesko::test::TempDir("archives-first");
    // Declared outside the block because the server is asked about this player again after the
    // Device has quit.
    httplib::Headers identity;
    {
        Device d(first, channel, server.BaseUrl());
        ASSERT_TRUE(d.started) << server.Output();
        StoragerManager& store = VK::Storager();
        identity = d.Identity();

        // The timer.
        SDKConfig::ArchivesMaxTime = 1;
        store.SetString("vk_name", "amy");
        store.SetFloat("vk_volume", 0.1f);
        // No Flash is called, so the name can only reach the server through the timer, which was
        // just set to 1.
        ASSERT_TRUE(d.StepUntil([&] { return ServerArchive(server, identity).contains("vk_name"); }, 4));
        ASSERT_TRUE(d.Settled());
        SDKConfig::ArchivesMaxTime = 300;

        // The pool size: the hundredth entry sends at once, without a frame.
        const std::size_t pending = d.archives().Pending().size();
        // Counts what is already waiting, so that the last write is the one that fills the pool.
        // With one entry pending, `i` runs from 0 to 98 and the 99th write makes the hundredth
        // entry.
        for (int i = 0; static_cast<std::size_t>(i) + pending < ArchivesManager::MaxPool; ++i)
            store.SetInt("vk_bulk_" + std::to_string(i), i);
        EXPECT_TRUE(d.archives().Pending().empty());
        // Exactly one upload: the pool went out as a single batch from inside SetInt. The timer
        // was raised to 300 before this so that it can't add a send of its own to the counts
        // checked here and below.
        EXPECT_EQ(d.archives().UploadsInFlight(), 1u);
        ASSERT_TRUE(d.Settled());

        // Pause, and nothing on resume.
        store.SetInt("vk_paused", 1);
        d.rt->SetPaused(true);
        // Checked before another frame, so the upload must start within SetPaused itself; a paused
        // game may not get another frame.
        EXPECT_EQ(d.archives().UploadsInFlight(), 1u);
        ASSERT_TRUE(d.Settled());
        d.rt->SetPaused(false);
        EXPECT_EQ(d.archives().UploadsInFlight(), 0u);

        // The mini-game host hiding the game.
        store.SetInt("vk_hidden", 1);
        SDKEvent::WeChatHide().Invoke();
        EXPECT_EQ(d.archives().UploadsInFlight(), 1u);
        ASSERT_TRUE(d.Settled());

        store.SetInt("vk_quit", 7);
        d.Quit();
    }
    // Read only after Quit has returned, so `vk_quit` being there shows that the upload started by
    // the quit was finished.
    const json stored = ServerArchive(server, identity);
    EXPECT_EQ(stored["vk_name"], Entry(0, "vk_name", "amy"));
    // Written as the float 0.1f but compared with the double 0.1. This holds because the value is
    // stored as the short text 0.1 and not as 0.10000000149.
    EXPECT_EQ(stored["vk_volume"], Entry(2, "vk_volume", 0.1));
    EXPECT_EQ(stored["vk_bulk_0"], Entry(1, "vk_bulk_0", 0));
    EXPECT_EQ(stored["vk_paused"], Entry(1, "vk_paused", 1));
    EXPECT_EQ(stored["vk_hidden"], Entry(1, "vk_hidden", 1));
    EXPECT_EQ(stored["vk_quit"], Entry(1, "vk_quit", 7));
    // Not written by this test: the start-up counts logins through the same store, so its counter
    // travels with the archive.
    EXPECT_EQ(stored["vk_login_times"], Entry(1, "vk_login_times", 1));
    EXPECT_TRUE(stored.contains("last_archives_time"));

    // A reinstall on the same account: a new data folder holding only the identity.
    std::string uuid;
    {
        engine::RuntimeOptions o;
        o.console = false;
        o.dataDir = first;
        // A bare runtime on the first folder is enough to read the identity. Starting the SDK
        // there would count another login and spoil the expected 2 below.
        engine::Runtime rt(o);
        uuid = PlayerPrefs::GetString(kUuidKey);
    }
    const auto second = vesko::test::TempDir("archives-second");
    // The identity has to be in place before VK::Init, or the login would be for a new account
    // with nothing to restore.
    Device d(second, channel, server.BaseUrl(), [&] { PlayerPrefs::SetString(kUuidKey, uuid); });
    ASSERT_TRUE(d.started);
    // The new folder has no version yet and counts as 0, below the server's, which is what makes
    // the start-up download the archive.
    EXPECT_TRUE(d.log->Contains("VKSDK.ArchivesManager.GetOnlineData.LocalVersion:0 OnlineVersion:"));
    EXPECT_EQ(PlayerPrefs::GetString("vk_name"), "amy");
    EXPECT_EQ(PlayerPrefs::GetFloat("vk_volume"), 0.1f);
    EXPECT_EQ(PlayerPrefs::GetInt("vk_bulk_42"), 42);
    EXPECT_EQ(PlayerPrefs::GetInt("vk_quit"), 7);
    EXPECT_EQ(PlayerPrefs::GetInt("vk_login_times"), 2) << "the restored count, then this start-up";
    EXPECT_GT(PlayerPrefs::GetInt("Vk_DataVersion"), 1);
    // Only the keys this start-up wrote itself may be waiting. If restoring went through the pool,
    // every reinstall would upload its whole archive again.
    for (const std::string& key : PendingKeys())
        EXPECT_TRUE(key.rfind("vk_login", 0) == 0 || key == "vk_cur_login_date")
            << key << " restored into the pool";
}

TEST_P(Archives, NoPendingEntryIsLostToAServerThatIsDownFailsAnswersGarbageOrDiesMidUpload) {
    const int channel = GetParam();
    const auto dir = vesko::test::TempDir("archives-failing");
    const auto root = vesko::test::TempDir("archives-failing-server");
    vesko::test::ServerProcess::Options options;
    // Both real servers started further down use this folder and database, so the second finds the
    // account and archive left by the first.
    options.dataRoot = root;
    options.db = "sqlite:" + (root / "server.sqlite").string();

    // A stand-in that logs the player in as vesko-server does and then fails every save.
    vesko::test::LocalHttpServer failing;
    std::string answer;
    failing.http().Get("/mini/login/login", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"code":200,"msg":"success","data":{"archivesVersion":0,"userTag":"t"}})",
                        "application/json");
    });
    auto save = [&](const httplib::Request&, httplib::Response& res) {
        // "500" stands for the HTTP status with no body. The other replies go out with status 200,
        // so there the body alone has to show that the save failed.
        if (answer == "500")
            res.status = 500;
        else
            res.set_content(answer, "application/json");
    };
    failing.http().Post("/mini/archives/saveArchives", save);
    failing.http().Post("/mini/archives/mongoSaveArchives", save);
    failing.Start();

    // Grows through the whole test, on one data folder. Each stage checks all the keys written so
    // far, so an entry lost in an early stage is noticed in a later one.
    std::vector<std::string> written;
    auto write = [&](const std::string& key) {
        VK::Storager().SetString(key, key + "-value");
        written.push_back(key);
    };
    {
        // Nobody listens at this address, so the login fails. Without login data Flash doesn't
        // send; it logs that and leaves the pool as it was.
        Device d(dir, channel, vesko::test::LocalHttpServer::ClosedUrl());
        ASSERT_TRUE(d.started);
        write("vk_down");
        VK::Archives().Flash();
        EXPECT_TRUE(d.log->Contains("VKSDK.ArchivesManager.UpLoading.loginData = null"));
        EXPECT_EQ(PendingKeys().size(), 4u) << "the login counters and vk_down wait in the pool";
    }
    // Four ways to fail: an HTTP error, well-formed JSON with a refusing code, text that isn't
    // JSON, and an empty body.
    for (const char* reply : {"500", R"({"code":500,"msg":"busy"})", "<html>garbage", ""}) {
        SCOPED_TRACE(reply);
        answer = reply;
        Device d(dir, channel, failing.BaseUrl());
        ASSERT_TRUE(d.started);
        // The count of earlier keys makes the name new each time: `vk_down` is already in the
        // list, so these are vk_after_1 to vk_after_4.
        write(std::string("vk_after_") + std::to_string(written.size()));
        VK::Archives().Flash();
        // Flash empties the pool at once, before any answer. The check after Settled therefore
        // shows entries that came back, not entries that never left.
        EXPECT_TRUE(d.archives().Pending().empty());
        ASSERT_TRUE(d.Settled());
        for (const std::string& key : written) EXPECT_TRUE(IsPending(key)) << key;
    }
    {
        // The real server dies with the upload on its way, before it could answer.
        auto server = std::make_unique<vesko::test::ServerProcess>(options);
        Device d(dir, channel, server->BaseUrl());
        ASSERT_TRUE(d.started);
        write("vk_killed");
        VK::Archives().Flash();
        // The result doesn't depend on how far the upload got in this one frame. Whether or not
        // the server stored it, no answer arrives, so the batch returns to the pool and is sent
        // again.
        d.rt->Step(1.0 / 60);
        server->Kill();
        ASSERT_TRUE(d.Settled());
        // It comes back, on another port, with its database.
        server = std::make_unique<vesko::test::ServerProcess>(options);
        // The same Device carries on without a new start, so the next upload has to use the
        // address as it is now and not one remembered from the login.
        VeskoFramework::FrameworkConfig::BaseUrl = server->BaseUrl();
        VK::Archives().Flash();
        ASSERT_TRUE(d.Settled());
        const json stored = ServerArchive(*server, d.Identity());
        for (const std::string& key : written) EXPECT_EQ(stored[key], Entry(0, key, key + "-value")) << key;
        // The login counters went up together with the written keys; only the upload time, noted
        // after a success, waits for the next batch.
        EXPECT_EQ(PendingKeys(), std::vector<std::string>{"last_archives_time"});
    }
}

TEST_P(Archives, AnUploadCutOffByTheProcessEndingIsSentOnTheNextRun) {
    const int channel = GetParam();
    vesko::test::ServerProcess server;
    const auto dir = vesko::test::TempDir("archives-cut");
    {
        Device d(dir, channel, server.BaseUrl());
        ASSERT_TRUE(d.started);
        VK::Storager().SetInt("vk_cut", 5);
        VK::Archives().Flash();
        EXPECT_EQ(d.archives().UploadsInFlight(), 1u);
        // Ends without a frame: the answer never arrives.
        d.log.reset();
        // Drops the runtime without Shutdown, so no quit callback runs and no answer is awaited.
        // With `rt` empty, the destructor skips Quit as well.
        d.rt.reset();
    }
    Device d(dir, channel, server.BaseUrl());
    ASSERT_TRUE(d.started);
    // Flash had already taken this entry out of the pool. It can only be pending again if a batch
    // on its way is also kept in the data folder until it is answered.
    EXPECT_TRUE(IsPending("vk_cut"));
    VK::Archives().Flash();
    ASSERT_TRUE(d.Settled());
    EXPECT_EQ(ServerArchive(server, d.Identity())["vk_cut"], Entry(1, "vk_cut", 5));
}

TEST_P(Archives, TheGameUploadsOnQuitAndAReinstallOnTheSameAccountGetsItBack) {
    const std::string channel = std::to_string(GetParam());
    vesko::test::ServerProcess server;
    const auto first = vesko::test::TempDir("archives-game-first");
    const auto second = vesko::test::TempDir("archives-game-second");
    // Runs the real game program for three seconds as a process of its own, so the start-up, the
    // upload on quit and the exit status are those of a normal run. It returns the program's
    // output for the checks on its log.
    auto game = [&](const std::filesystem::path& dir) {
        // A player who gave the privacy consent the shipped configuration asks for.
        Prefs(dir, "set vk_isPrivacy int 1");
        int status = -1;
        const std::string out = vesko::test::RunCommand(
            VESKO_BINARY_DIR "/bin/vesko-game --headless --realtime --seconds 3 --resources " VESKO_SOURCE_DIR
                             "/resources --archives " +
                channel + " --server " + server.BaseUrl() + " --data-dir " + dir.string(),
            &status);
        EXPECT_EQ(status, 0) << out;
        return out;
    };
    const std::string out = game(first);
    // The first upload is announced with version 1; once it is answered the stored version is 2,
    // which is checked two lines further down.
    EXPECT_NE(out.find("VKSDK.ArchivesManager.UpLoading.LocalVersion:1"), std::string::npos) << out;
    EXPECT_EQ(Prefs(first, "get vk_login_times"), "1");
    EXPECT_EQ(Prefs(first, "get Vk_DataVersion"), "2") << "the quit's upload was answered";

    const std::string uuid = Prefs(first, "get " + std::string(kUuidKey));
    ASSERT_EQ(uuid.size(), 32u);
    // Only the identity is copied. The login count of 2 below must then come from the server: the
    // restored 1 plus this start.
    Prefs(second, "set " + std::string(kUuidKey) + " string " + uuid);
    game(second);
    EXPECT_EQ(Prefs(second, "get vk_login_times"), "2")
        << "restored from the first folder's archive, then counted";
    EXPECT_EQ(Prefs(second, "get vk_cur_login_date"), Prefs(first, "get vk_cur_login_date"));

    int status = -1;
    // The channel is refused by the program itself with exit status 2; no server address is given.
    vesko::test::RunCommand(VESKO_BINARY_DIR "/bin/vesko-game --headless --frames 1 --archives 3", &status);
    EXPECT_EQ(status, 2) << "only channels 1 and 2 exist";
}

INSTANTIATE_TEST_SUITE_P(Channels, Archives, ::testing::Values(1, 2),
                         [](const auto& info) { return "Channel" + std::to_string(info.param); });

namespace {

// A stand-in server that logs the player in with `archivesVersion` and answers saves and
// downloads as the test says.
struct Scripted {
    // Registers the save and download routes of both channels, so one script serves a test on
    // either. The version given here is what the login reports, and the client compares it with
    // its own to decide on a download.
    explicit Scripted(int archivesVersion) {
        http.http().Get("/mini/login/login",
                        [archivesVersion](const httplib::Request&, httplib::Response& res) {
                            res.set_content(R"({"code":200,"msg":"success","data":{"archivesVersion":)" +
                                                std::to_string(archivesVersion) + R"(,"userTag":"t"}})",
                                            "application/json");
                        });
        auto save = [this](const httplib::Request&, httplib::Response& res) {
            // Saves are numbered from 1 over both save routes. `onSave`, when set, replaces
            // `saveAnswer` completely for each of them.
            const int n = ++saves;
            if (onSave) return onSave(n, res);
            res.set_content(saveAnswer, "application/json");
        };
        http.http().Post("/mini/archives/saveArchives", save);
        http.http().Post("/mini/archives/mongoSaveArchives", save);
        // Both download routes send the same `download` text; only the content type differs, so
        // the test must fill in the form its channel expects.
        http.http().Get("/mini/archives/getArchivesCategory",
                        [this](const httplib::Request&, httplib::Response& res) {
                            res.set_content(download, "application/json");
                        });
        http.http().Get("/mini/archives/mongoGetArchives",
                        [this](const httplib::Request&, httplib::Response& res) {
                            res.set_content(download, "application/octet-stream");
                        });
        http.Start();
    }
    vesko::test::LocalHttpServer http;
    std::string saveAnswer = R"({"code":200,"msg":"success"})";
    // Answers the n-th save instead, on the server's threads.
    std::function<void(int n, httplib::Response&)> onSave;
    std::string download;
    // Counted on the server's threads and read by the test, hence atomic.
    std::atomic<int> saves{0};
};

// `calls` is there to show that the callback ran exactly once. The status starts as ISNULL, which
// none of the cases expects, so a callback that never ran can't look like a result.
struct Result {
    int calls = 0;
    VeskoSDKGetArchivesStatue status = VeskoSDKGetArchivesStatue::ISNULL;
    std::string message;
};

// The callback writes into `r`, so frames are stepped here until it has run. If the time runs out,
// `calls` stays 0 and the caller's check on it fails.
Result Download(Device& d) {
    Result r;
    VK::Archives().GetOnlineData([&r](VeskoSDKGetArchivesStatue s, const std::string& m) {
        ++r.calls;
        r.status = s;
        r.message = m;
    });
    d.StepUntil([&r] { return r.calls > 0; });
    return r;
}

}  // namespace

TEST(ArchivesPool, FilledAndKeptWhileArchivesAreOffOneEntryPerKeyTypedByItsLastValue) {
    const auto dir = vesko::test::TempDir("archives-off");
    {
        // The switch is turned off in `beforeStart`, after the constructor turned it on and before
        // the start-up chain reads it.
        Device d(dir, 2, vesko::test::LocalHttpServer::ClosedUrl(),
                 [] { VKEditorConfig::IsArchive = false; });
        ASSERT_TRUE(d.started);
        StoragerManager& store = VK::Storager();
        store.SetInt(store.vk_login_times, 1);
        store.SetInt(store.vk_login_times, 2);
        store.SetInt("vk_kind", 3);
        store.SetString("vk_kind", "three");
        // With archives off, Flash only logs the fact; the entries stay in the pool for a later
        // run with archives on.
        VK::Archives().Flash();
        EXPECT_TRUE(d.log->Contains("VKSDK.ArchivesManager.Send.IsArchive = false"));
        // The pool is mirrored in PlayerPrefs as one JSON object from key to entry. Two writes of
        // the same key leave one entry with the last value, and here the last type too: `vk_kind`
        // goes from int 3 to the string "three".
        const json cache = json::parse(PlayerPrefs::GetString("ArchivesManager_cache"));
        EXPECT_EQ(cache["vk_login_times"], Entry(1, "vk_login_times", 2));
        EXPECT_EQ(cache["vk_kind"], Entry(0, "vk_kind", "three")) << "an entry is never of two kinds";
        // Deleting the key drops its pending entry.
        store.SetFloat("vk_gone", 1.5f);
        // The deletion must reach the stored copy as well, which the second start below checks;
        // otherwise the next run would bring the key back.
        store.DeleteKey("vk_gone");
        EXPECT_FALSE(IsPending("vk_gone"));
    }
    Device d(dir, 2, vesko::test::LocalHttpServer::ClosedUrl(), [] { VKEditorConfig::IsArchive = false; });
    EXPECT_TRUE(IsPending("vk_kind")) << "the pool is loaded again at the next start";
    EXPECT_FALSE(IsPending("vk_gone")) << "and a deletion was stored with it";
    ASSERT_FALSE(VK::Archives().Pending().empty());
    const Category& first = VK::Archives().Pending().front();
    // Writing a key again changes its value but not its place, so the login count stays in front.
    EXPECT_EQ(first.k, "vk_login_times") << "in the order the keys were first written";
    // The last run left 2 and this start-up adds one. The variant must hold an int32_t, so the
    // type survives the reload too.
    EXPECT_EQ(first.v, (std::variant<std::string, int32_t, float>(3))) << "counted again at this start";
}

// Flash takes a=1 and b=1, then a=2 is written while they are on their way. When the batch is
// refused, b returns as 1, but a is already in the pool with a newer value and stays 2.
TEST(ArchivesPool, AFailedUploadPutsItsBatchBackUnderNewerValues) {
    for (int channel : {1, 2}) {
        SCOPED_TRACE(channel);
        Scripted server(0);
        server.saveAnswer = R"({"code":500,"msg":"busy"})";
        Device d(vesko::test::TempDir("archives-putback"), channel, server.http.BaseUrl());
        ASSERT_TRUE(d.started);
        VK::Storager().SetInt("vk_a", 1);
        VK::Storager().SetInt("vk_b", 1);
        VK::Archives().Flash();
        VK::Storager().SetInt("vk_a", 2);  // while the upload is on its way
        ASSERT_TRUE(d.Settled());
        // A refused upload isn't repeated by itself; its entries just wait for the next send.
        EXPECT_EQ(server.saves, 1);
        const json cache = json::parse(PlayerPrefs::GetString("ArchivesManager_cache"));
        EXPECT_EQ(cache["vk_a"], Entry(1, "vk_a", 2));
        EXPECT_EQ(cache["vk_b"], Entry(1, "vk_b", 1));
        // The data version is written only for an upload the server accepted, so after the refusal
        // the key doesn't exist at all.
        EXPECT_FALSE(PlayerPrefs::HasKey("Vk_DataVersion"));

        server.saveAnswer = R"({"code":200,"msg":"success"})";
        PlayerPrefs::SetInt("Vk_DataVersion", 6);
        VK::Archives().Flash();
        ASSERT_TRUE(d.Settled());
        // One accepted upload raises the version by one, from the 6 set above to 7.
        EXPECT_EQ(PlayerPrefs::GetInt("Vk_DataVersion"), 7);
        EXPECT_EQ(PendingKeys(), std::vector<std::string>{"last_archives_time"});

        // The W key sends at once.
        d.rt->input().AddScript(engine::ParseInputScript(
            std::to_string(engine::Time::unscaledTime() + 0.05) + " key W down\n", "keys"));
        // The third save, after the refused and the accepted one. There is something to send
        // because `last_archives_time` is still in the pool. The key press is scripted 0.05 s
        // ahead, so frames have to run before it happens.
        ASSERT_TRUE(d.StepUntil([&] { return server.saves == 3; }));
    }
}

TEST(ArchivesPool, AnOlderBatchThatFailsAfterANewerOneWasTakenBringsNothingBack) {
    for (int channel : {1, 2}) {
        SCOPED_TRACE(channel);
        Scripted server(0);
        // Makes the answers arrive in reverse: the handler of the first save waits on this until
        // the handler of the second has its answer ready. The server must handle the two requests
        // on different threads for that to work.
        std::promise<void> newerTaken;
        auto taken = newerTaken.get_future().share();
        // The first batch is refused only once the second one has been taken.
        server.onSave = [&](int n, httplib::Response& res) {
            if (n == 1) {
                // The limit of five seconds keeps the server's thread from hanging if the second
                // save never comes.
                taken.wait_for(std::chrono::seconds(5));
                res.set_content(R"({"code":500,"msg":"busy"})", "application/json");
                return;
            }
            res.set_content(R"({"code":200,"msg":"success"})", "application/json");
            // Set for the second save only. The quit may cause further saves, and setting a
            // promise twice throws.
            if (n == 2) newerTaken.set_value();
        };
        {
            Device d(vesko::test::TempDir("archives-order"), channel, server.http.BaseUrl());
            ASSERT_TRUE(d.started);
            VK::Storager().SetInt("vk_a", 1);
            VK::Storager().SetInt("vk_gone", 1);
            VK::Archives().Flash();
            // Without this wait the two saves could reach the server in either order, and the
            // wrong one would be refused.
            ASSERT_TRUE(d.StepUntil([&] { return server.saves == 1; })) << "the first batch is at the server";
            VK::Storager().SetInt("vk_a", 2);
            VK::Storager().DeleteKey("vk_gone");
            VK::Archives().Flash();
            ASSERT_TRUE(d.Settled());
            EXPECT_EQ(server.saves, 2);
            // The newer batch has already replaced the value, so putting the older one back would
            // send a=1 after a=2. An entry from a failed batch may return only if its key hasn't
            // been written or deleted since.
            EXPECT_FALSE(IsPending("vk_a")) << "the refused 1 would overwrite the 2 the server holds";
            EXPECT_FALSE(IsPending("vk_gone")) << "deleted while its batch was on its way";
        }
    }
}

TEST(ArchivesPool, DownloadFollowsTheVersionsAndChannelAndRestoresOnlyAWholeReadableArchive) {
    const std::string content = json{{"vk_seven", Entry(1, "vk_seven", 7).dump()},
                                     {"vk_text", Entry(0, "vk_text", "hi").dump()},
                                     {"vk_odd", Entry(1, "vk_odd", "not a number").dump()}}
                                    .dump();
    const std::string envelope =
        json{{"msg", "success"},
             {"code", 200},
             {"data",
              {{"archivesVersion", 5},
               {"archivesContent", VeskoFramework::Utility::Ecryption::Base64Encrypt(content)}}}}
            .dump();
    // The same content in the other channel's form: no envelope and no Base64, but the whole JSON
    // compressed.
    const auto gz = VeskoFramework::Utility::Ecryption::GzipEncryptByte(
        json{{"archivesVersion", 5}, {"archivesContent", content}}.dump());
    // The server reports version 5 throughout. A local 0 is older and leads to a download; a local
    // 5 is not, and ends with the message that no reading is needed. The other failures are a
    // channel that doesn't exist, a body that isn't gzip, and content that isn't Base64.
    struct Case {
        int channel;
        int local;
        std::string download;
        VeskoSDKGetArchivesStatue status;
        std::string message;
        bool restored;
    } cases[] = {
        {1, 0, envelope, VeskoSDKGetArchivesStatue::SUCCESS, "suc", true},
        {2, 0, std::string(gz.begin(), gz.end()), VeskoSDKGetArchivesStatue::SUCCESS, "suc", true},
        {2, 5, std::string(gz.begin(), gz.end()), VeskoSDKGetArchivesStatue::FAIL, "不需要读档", false},
        {3, 0, envelope, VeskoSDKGetArchivesStatue::FAIL, "ArchivesChannel 3", false},
        {2, 0, "not gzip", VeskoSDKGetArchivesStatue::FAIL, "jsonStr = null", false},
        {1, 0, R"({"code":200,"msg":"","data":{"archivesVersion":5,"archivesContent":"%%"}})",
         VeskoSDKGetArchivesStatue::FAIL, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("channel " + std::to_string(c.channel) + " local " + std::to_string(c.local) + " " +
                     c.message);
        Scripted server(5);
        server.download = c.download;
        const auto dir = vesko::test::TempDir("archives-download");
        // GetOnlineData is called by the test itself, after the start-up chain has ended. With the
        // chain's own download switched off, the call and the message seen in the result belong to
        // this one request.
        Device d(dir, c.channel, server.http.BaseUrl(), [&] {
            if (c.local) PlayerPrefs::SetInt("Vk_DataVersion", c.local);
            VKEditorConfig::IsArchive = false;  // the chain's own download stays out of the way
        });
        ASSERT_TRUE(d.started);
        const Result r = Download(d);
        EXPECT_EQ(r.calls, 1);
        EXPECT_EQ(r.status, c.status);
        // An empty message in the table means that the text isn't checked, as in the last case;
        // the status still is.
        if (!c.message.empty()) {
            EXPECT_EQ(r.message, c.message);
        }
        // Where the local version was 0 it ends at 6, one above the server's 5, also in the cases
        // that restore nothing. A local 5 stays as it is.
        EXPECT_EQ(PlayerPrefs::GetInt("Vk_DataVersion"), c.local >= 5 ? c.local : 6);
        EXPECT_EQ(PlayerPrefs::GetInt("vk_seven", -1), c.restored ? 7 : -1);
        EXPECT_EQ(PlayerPrefs::GetString("vk_text"), c.restored ? "hi" : "");
        // `vk_odd` claims to be an int but holds text, so it alone is left out. `vk_seven` and
        // `vk_text` from the same archive are still restored.
        EXPECT_FALSE(PlayerPrefs::HasKey("vk_odd")) << "a value not of its type is not restored";
        EXPECT_FALSE(IsPending("vk_seven")) << "restored values are not uploaded again";
    }
}
