// Web files and cached images against a loopback HTTP server: what the image cache keeps
// in memory and on disk (across two runtimes on one data folder), the limit of its memory
// cache, the cache file's name and encoding, and bad input (a 404, pictures that are no
// pictures, hostile URLs) ending in a clear error with nothing written or lost.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "LocalHttpServer.h"
#include "TestFiles.h"
#include "TestRuntime.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/graphics/Texture2D.h"
#include "framework/assets/AssetsManager.h"
#include "framework/assets/ImageLoder.h"
#include "framework/bootstrap/GI.h"
#include "framework/http/HttpManager.h"
#include "framework/routines/CoroutineManager.h"
#include "framework/utility/UtilityEcryption.h"

using VeskoFramework::AssetsManager;
using VeskoFramework::GI;
using VeskoFramework::HttpManager;
using VeskoFramework::ImageLoder;
using VeskoFramework::LoadWebFileResult;
namespace fs = std::filesystem;

namespace {

// The channels are only 0 and 1, which become 0 and 255 in a picture file without rounding. That
// lets the tests compare colours exactly after a PNG round trip.
const engine::Color kRed{1, 0, 0, 1};
const engine::Color kBlue{0, 0, 1, 1};

// A 4 x 2 picture whose lower left pixel is red and the rest blue.
std::shared_ptr<engine::Texture2D> Picture() {
    auto t = std::make_shared<engine::Texture2D>(4, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) t->SetPixel(x, y, kBlue);
    // One odd pixel in a corner is enough to notice a decode that turns the picture upside down or
    // mirrors it: the red would leave (0, 0).
    t->SetPixel(0, 0, kRed);
    return t;
}
std::string Bytes(const std::vector<std::uint8_t>& v) {
    return std::string(v.begin(), v.end());
}
// A file that cannot be opened gives an empty string, so a missing cache file shows up as a failed
// comparison and not as an exception.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Finds a port on which nobody listens. The address keeps port 0, so bind lets the system choose a
// free one, getsockname reads the number back, and the socket is closed without ever listening. A
// connection there is refused as long as no other process takes the port meanwhile.
int ClosedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        throw std::runtime_error("cannot bind a loopback port");
    ::close(fd);
    // The port is stored in network byte order and has to be turned round before it goes into a
    // URL.
    return ntohs(addr.sin_port);
}

// Built at program start, before any runtime exists. Objects in one source file are initialised
// from top to bottom, so this has to stay below the two colours that Picture() uses.
const std::string kPng = Bytes(Picture()->EncodeToPNG());

// Joins a local server, a data folder and a runtime. The server's handlers run on its own threads
// and count each request by path; the test thread reads those counts to tell a download from a
// cache hit. Server and folder stay in place when StartRuntime replaces the runtime.
class Assets : public testing::Test {
protected:
    Assets() {
        dataDir = vesko::test::TempDir("vesko-assets");
        resources = vesko::test::SceneResources("vesko-assets-res", {"Main"});
        // The pattern answers any path under /img/, so each test can use a picture name of its own
        // without a new route.
        server.http().Get(R"(/img/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            Count(req.path);
            // Only ".jpg" gets JPEG data; a ".jpeg" path falls through to the PNG answer.
            if (req.path.ends_with(".jpg"))
                res.set_content(Bytes(Picture()->EncodeToJPG(95)), "image/jpeg");
            else
                res.set_content(kPng, "image/png");
        });
        server.http().Get("/missing.png", [this](const httplib::Request& req, httplib::Response& res) {
            Count(req.path);
            res.status = 404;
            // The 404 carries a body on purpose: the image test looks for the status in the error
            // text, and the web file test expects this "X" in the result's text.
            res.set_content("X", "text/plain");
        });
        server.http().Get("/page.png", [this](const httplib::Request& req, httplib::Response& res) {
            Count(req.path);
            // The content type claims a PNG, so the failure has to come from looking at the bytes
            // themselves.
            res.set_content("<html>not a picture</html>", "image/png");
        });
        server.http().Get("/cut.png", [this](const httplib::Request& req, httplib::Response& res) {
            Count(req.path);
            // The header and the start of the data: its size reads, its pixels do not.
            res.set_content(kPng.substr(0, kPng.size() / 2), "image/png");
        });
        server.http().Get("/notes.txt", [this](const httplib::Request& req, httplib::Response& res) {
            Count(req.path);
            res.set_content(std::string(200000, 'n'), "text/plain");
        });
        // Started only after the routes are registered, so none is added while the server's
        // threads are reading them.
        server.Start();
        // A server stopped before its loop runs would never see the stop: a test that
        // sends nothing ends that soon.
        while (!server.http().is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Tests append paths without a leading slash, so the base has to end in one.
        base = server.BaseUrl();
        StartRuntime();
    }
    ~Assets() override {
        log.reset();
        rt.reset();
    }
    // A runtime (the process) on this test's data folder, which outlives it.
    void StartRuntime() {
        // The old capture and runtime must be gone before the new runtime is made. The data folder
        // is the same on each call, so cached files survive and what was held in memory does not.
        log.reset();
        rt.reset();
        auto options = vesko::test::QuietOptions(dataDir);
        options.resourcesDir = resources;
        rt = std::make_unique<engine::Runtime>(options);
        log = std::make_unique<engine::LogCapture>(rt->log());
        GI::GCoroutine();
    }
    // The result says whether the condition came true within the time; callers assert it before
    // they read what a callback should have filled in.
    bool StepUntil(const std::function<bool()>& done, double seconds = 8) {
        return vesko::test::StepUntil(*rt, done, seconds);
    }
    // The condition never holds, so the full time passes. Tests use it after a callback has come,
    // to give a wrong second one the chance to show itself.
    void StepFor(double seconds) {
        StepUntil([] { return false; }, seconds);
    }
    // Handlers may run on several server threads at once, hence the lock around the map.
    void Count(const std::string& path) {
        std::lock_guard lock(mutex);
        ++requests[path];
    }
    int Requests(const std::string& path) {
        std::lock_guard lock(mutex);
        // The index operator adds a zero entry for a path not asked for yet, so an unseen path
        // reads as 0 and the method cannot be const.
        return requests[path];
    }
    static ImageLoder& Loader() { return GI::Http().GetImageLoder(); }
    // The path comes from the running application, so this needs a live runtime. The closing slash
    // matters: tests append file names to it and compare parent folders with it.
    static std::string CacheFolder() { return engine::Application::persistentDataPath() + "/Caches/Image/"; }
    std::vector<fs::path> CacheFiles() const {
        std::vector<fs::path> out;
        std::error_code ec;
        // With the error code, a folder that cannot be opened gives an empty list in place of an
        // exception. Only regular files count, so an empty cache folder is no entry.
        for (const auto& e : fs::recursive_directory_iterator(dataDir, ec))
            if (e.is_regular_file() && e.path().string().find("Caches") != std::string::npos)
                out.push_back(e.path());
        return out;
    }

    // What one GetTexture brought back.
    struct Got {
        int calls = 0, failures = 0;
        std::shared_ptr<engine::Texture2D> texture;
        std::string key, failure;
    };
    // Both callbacks write to `got` by reference, so it must live until one of them has come. The
    // two flags switch the memory cache and the file cache separately.
    void Get(const std::string& url, Got& got, bool memory, bool local) {
        Loader().GetTexture(
            url,
            [&got](std::shared_ptr<engine::Texture2D> t, const std::string& key) {
                ++got.calls;
                got.texture = std::move(t);
                got.key = key;
            },
            memory, local,
            [&got](const std::string&, const std::string& error) {
                ++got.failures;
                got.failure = error;
            });
    }

    vesko::test::LocalHttpServer server;
    std::string base;
    fs::path dataDir;
    fs::path resources;
    std::unique_ptr<engine::Runtime> rt;
    std::unique_ptr<engine::LogCapture> log;
    std::mutex mutex;
    std::map<std::string, int> requests;
};

}  // namespace

TEST_F(Assets, ImageIsDownloadedOnceThenServedFromMemoryAndItsFileFromTheNextRun) {
    const std::string url = base + "img/a.png";
    Got first;
    Get(url, first, true, true);
    EXPECT_EQ(first.calls, 0) << "the callback comes in a later frame";
    ASSERT_TRUE(StepUntil([&] { return first.calls > 0; }));
    EXPECT_EQ(first.key, url);
    ASSERT_NE(first.texture, nullptr);
    EXPECT_EQ(first.texture->width(), 4);
    EXPECT_EQ(first.texture->GetPixel(0, 0), kRed);
    // The cache name is the MD5 of the whole URL plus the extension, so the test can work out the
    // path without asking the loader.
    const fs::path file = CacheFolder() + VeskoFramework::Utility::Ecryption::MD5HashString(url) + ".png";
    EXPECT_EQ(ReadFile(file).substr(0, 4), "\x89PNG");
    EXPECT_EQ(Loader().GetCahePath(url), "file://" + file.string());
    ASSERT_EQ(Loader().allLoadsTexture().size(), 1u);
    EXPECT_EQ(Loader().allLoadsTexture()[0].url, url);

    // Again: at once, from memory.
    Got second;
    // No frame is stepped between this call and the checks: a hit in memory calls back before
    // GetTexture returns, and hands out the same texture object, not a copy.
    Get(url, second, true, true);
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(second.texture, first.texture);
    EXPECT_EQ(Requests("/img/a.png"), 1);

    // The next run finds the file and reads it instead of the server.
    StartRuntime();
    EXPECT_TRUE(Loader().allLoadsTexture().empty()) << "a new process starts with an empty memory cache";
    Got third;
    Get(url, third, true, true);
    ASSERT_TRUE(StepUntil([&] { return third.calls > 0; }));
    EXPECT_EQ(third.key, "file://" + file.string());
    EXPECT_EQ(third.texture->GetPixel(0, 0), kRed);
    EXPECT_EQ(third.texture->GetPixel(3, 1), kBlue);
    EXPECT_EQ(Requests("/img/a.png"), 1) << "no second download";
    // Found in memory under its file key from then on.
    Got fourth;
    // The caller still passes the web URL; the lookup has to try the file key as well to find what
    // the previous load stored.
    Get(url, fourth, true, true);
    EXPECT_EQ(fourth.calls, 1);
    EXPECT_EQ(fourth.key, third.key);

    // Cleared: the file is still there and is read again.
    Loader().Clear();
    EXPECT_TRUE(Loader().allLoadsTexture().empty());
    Got fifth;
    // With the memory flag off, the only way to avoid a download is the file, which Clear() must
    // have left alone.
    Get(url, fifth, false, true);
    ASSERT_TRUE(StepUntil([&] { return fifth.calls > 0; }));
    EXPECT_EQ(fifth.key, third.key);
    EXPECT_EQ(Requests("/img/a.png"), 1);
}

TEST_F(Assets, WithoutCachingEveryCallDownloadsAndTheFolderIsStillMade) {
    const std::string url = base + "img/plain.png";
    for (int i = 0; i < 2; ++i) {
        // The record lives for one round only, which works because the wait below ends after its
        // callback has run.
        Got got;
        Get(url, got, false, false);
        ASSERT_TRUE(StepUntil([&] { return got.calls > 0; }));
        EXPECT_EQ(got.key, url);
    }
    EXPECT_EQ(Requests("/img/plain.png"), 2);
    EXPECT_TRUE(fs::is_directory(CacheFolder()));
    EXPECT_TRUE(CacheFiles().empty());
    EXPECT_TRUE(Loader().allLoadsTexture().empty());
}

TEST_F(Assets, CacheFileIsJpegOnlyForAJpgUrl) {
    struct Case {
        std::string path;
        std::string signature;
    };
    // The choice goes by the exact extension: ".jpeg" is stored as PNG like the rest. The
    // signatures differ in length, three bytes for JPEG and four for PNG, so the comparison cuts
    // the file to each one's size.
    const Case cases[] = {
        {"img/photo.jpg", "\xff\xd8\xff"}, {"img/photo.jpeg", "\x89PNG"}, {"img/icon.png", "\x89PNG"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Got got;
        Get(base + c.path, got, false, true);
        ASSERT_TRUE(StepUntil([&] { return got.calls > 0; }));
        const std::string file = Loader().CacheFilePath(base + c.path);
        EXPECT_EQ(ReadFile(file).substr(0, c.signature.size()), c.signature);
    }
}

TEST_F(Assets, MemoryCacheSettlesAtItsLimitDroppingEverySecondInsertOnceFull) {
    ImageLoder& loader = Loader();
    // One texture serves all the entries; they differ by URL alone.
    const auto texture = Picture();
    ASSERT_EQ(loader.maxCacheCount(), 50);
    for (int i = 1; i <= 51; ++i) loader.Cache("u" + std::to_string(i), texture);
    EXPECT_EQ(loader.allLoadsTexture().size(), 51u);
    // Traced: 51 entries are more than the limit of 50, so this insert removes u1 and is itself
    // dropped, leaving 50. The next finds exactly 50, which is not over the limit, and is added.
    // From there the size swings between 50 and 51.
    loader.Cache("u52", texture);
    EXPECT_EQ(loader.allLoadsTexture().size(), 50u);
    EXPECT_EQ(loader.allLoadsTexture().front().url, "u2") << "the oldest went, the new one was not added";
    EXPECT_EQ(loader.allLoadsTexture().back().url, "u51");
    loader.Cache("u53", texture);
    EXPECT_EQ(loader.allLoadsTexture().size(), 51u);
    EXPECT_EQ(loader.allLoadsTexture().back().url, "u53");
}

TEST_F(Assets, BadPicturesFailWithAReasonAndWriteNothing) {
    struct Case {
        std::string url;
        std::string reason;  // a piece of the failure text
    };
    const Case cases[] = {
        {base + "missing.png", "404"},
        {base + "page.png", "unsupported image format"},
        {base + "cut.png", "truncated"},
        // The request layer reads no file outside the game's folders.
        {"file:///etc/ssl/openssl.cnf", "data folders"},
        {"http://127.0.0.1:" + std::to_string(ClosedPort()) + "/img/a.png", "connect"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Cleared for each case, so that the count of log lines below belongs to this URL alone.
        log->Clear();
        Got got;
        Get(c.url, got, true, true);
        ASSERT_TRUE(StepUntil([&] { return got.failures > 0; }));
        StepFor(0.1);
        EXPECT_EQ(got.calls, 0);
        EXPECT_EQ(got.failures, 1);
        EXPECT_FALSE(got.failure.empty());
        EXPECT_NE(got.failure.find(c.reason), std::string::npos) << got.failure;
        EXPECT_EQ(log->Count("doload image fail url:" + c.url), 1);
    }
    EXPECT_TRUE(CacheFiles().empty());
    EXPECT_TRUE(Loader().allLoadsTexture().empty());
    // A URL without a full stop has no cache name.
    EXPECT_THROW(Loader().GetTexture("http://localhost/none", ImageLoder::Callback(), true, true),
                 std::invalid_argument);
}

TEST_F(Assets, HostileUrlsGetCacheNamesInsideTheCacheFolder) {
    const std::string folder = CacheFolder();
    // The string with a zero byte is given its length, 14 + 1 + 11 = 26; without it the text would
    // stop at ".png" and the case would test nothing special.
    const std::string hostile[] = {
        base + "a.b/../../../../tmp/evil", base + "x./..",
        base + "x.png/..%2f..%2fevil",     std::string("http://h/a.png\0/../../evil", 26),
        base + "q.png?v=2#frag",           base + "long." + std::string(400, 'z'),
    };
    for (const std::string& url : hostile) {
        SCOPED_TRACE(url);
        const fs::path p = Loader().CacheFilePath(url);
        // parent_path() drops the closing slash, so it is put back before the comparison.
        EXPECT_EQ(p.parent_path().string() + "/", folder);
        const std::string name = p.filename().string();
        EXPECT_EQ(name.substr(0, 32), VeskoFramework::Utility::Ecryption::MD5HashString(url));
        // The count of 6 brings the zero byte into the set of forbidden characters.
        EXPECT_EQ(name.find_first_of(std::string("/\\%?#\0", 6)), std::string::npos) << name;
        // The hash takes 32 characters and the rest may take 33, full stop included, so the
        // 400-letter extension above has to be cut.
        EXPECT_LE(name.size(), 32u + 33u);
    }
    // A plain extension is kept as it is.
    EXPECT_EQ(fs::path(Loader().CacheFilePath(base + "img/a.png")).extension(), ".png");

    // Loading one writes its picture inside the folder and nowhere else.
    Got got;
    const std::string url = base + "img/pic.png/..%2f..%2f..%2fevil";
    Get(url, got, false, true);
    // Either outcome will do here; what matters is where files end up.
    ASSERT_TRUE(StepUntil([&] { return got.calls + got.failures > 0; }));
    for (const fs::path& f : CacheFiles()) EXPECT_EQ(f.parent_path().string() + "/", folder) << f;
    EXPECT_FALSE(fs::exists(dataDir / "evil"));
}

TEST_F(Assets, DamagedCacheFileIsReplacedByAFreshDownload) {
    const std::string url = base + "img/b.png";
    const std::string file = Loader().CacheFilePath(url);
    // The 40 bytes cover the PNG signature (8) and header chunk (25) and stop inside the next
    // chunk, so the file looks like a picture until its pixels are read.
    vesko::test::WriteFile(file, kPng.substr(0, 40));  // cut off, as a crash mid-write would leave it
    Got got;
    Get(url, got, true, true);
    ASSERT_TRUE(StepUntil([&] { return got.calls > 0; }));
    // The failed file read is only logged; the caller sees one success, and its key is the web URL
    // because the picture came from the server.
    EXPECT_EQ(got.failures, 0);
    EXPECT_EQ(got.key, url);
    EXPECT_EQ(got.texture->GetPixel(0, 0), kRed);
    EXPECT_EQ(Requests("/img/b.png"), 1);
    EXPECT_EQ(log->Count("doload image fail url:file://" + file), 1);
    std::string repaired;
    // Decoding the whole file shows that the cut one was overwritten; checking the signature would
    // pass on the damaged file too.
    ASSERT_TRUE(engine::Texture2D().LoadImage(ReadFile(file), &repaired)) << repaired;
}

TEST_F(Assets, WebFileLoadReportsProgressAndCallsBackOnceOnSuccessAndFailure) {
    AssetsManager& assets = GI::Assets();
    // A packaged file by its path, a name that a URL would read otherwise included.
    const std::string packaged = assets.GetStreamingAssetsPath("level 100%.txt");
    EXPECT_EQ(packaged, (resources / "StreamingAssets" / "level 100%.txt").string());
    vesko::test::WriteFile(packaged, "packaged");
    int packagedCalls = 0;
    std::string packagedText;
    assets.LoadWebFile(packaged, [&](LoadWebFileResult& r) {
        ++packagedCalls;
        // A failure is put into the text, so the comparison below prints the reason when it fails.
        packagedText = r.success ? r.text : "failed: " + r.error;
    });
    ASSERT_TRUE(StepUntil([&] { return packagedCalls > 0; }));
    EXPECT_EQ(packagedText, "packaged");

    int calls = 0;
    LoadWebFileResult got;
    assets.LoadWebFile(base + "notes.txt", [&](LoadWebFileResult& r) {
        ++calls;
        got = r;
    });
    ASSERT_TRUE(StepUntil([&] { return calls > 0; }));
    StepFor(0.1);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(got.success);
    EXPECT_EQ(got.text, std::string(200000, 'n'));
    EXPECT_EQ(got.data.size(), 200000u);
    // No time-out was given here, so the logged 5 is the default.
    EXPECT_TRUE(log->Contains("+++++++++TimeOut:5"));

    // The caller's own record: its time-out and progress listener.
    auto record = std::make_shared<LoadWebFileResult>();
    record->timeout = 2;
    std::vector<float> progress;
    record->onProgressChange = [&](float p) { progress.push_back(p); };
    int ownCalls = 0;
    // This overload only returns a routine; nothing is loaded until the coroutine manager starts
    // it.
    VeskoFramework::CoroutineManager::Instance().StartCoroutine(
        AssetsManager::LoadWebFile(base + "notes.txt", record, [&](LoadWebFileResult&) { ++ownCalls; }));
    ASSERT_TRUE(StepUntil([&] { return ownCalls > 0; }));
    EXPECT_TRUE(record->success);
    EXPECT_FALSE(progress.empty());
    EXPECT_TRUE(log->Contains("+++++++++TimeOut:2"));

    // Failures reach the callback too, once, with what the answer carried.
    struct Case {
        std::string url;
        int timeout;
        std::string text;
    };
    // The 404 keeps its body in the text though the load failed. The other two get no answer, so
    // their text stays empty and only the error says why.
    const Case failures[] = {
        {base + "missing.png", 5, "X"},
        {"http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x", 5, ""},
        {base + "notes.txt", -1, ""},  // a time-out the request layer refuses
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.url);
        auto r = std::make_shared<LoadWebFileResult>();
        r->timeout = c.timeout;
        int n = 0;
        const auto started = std::chrono::steady_clock::now();
        VeskoFramework::CoroutineManager::Instance().StartCoroutine(
            AssetsManager::LoadWebFile(c.url, r, [&](LoadWebFileResult&) { ++n; }));
        ASSERT_TRUE(StepUntil([&] { return n > 0; }, 7));
        // Measured on the real clock: six seconds leave one second over the longest time-out of
        // five, so a load that ignores its time-out fails here.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(6));
        StepFor(0.1);
        EXPECT_EQ(n, 1);
        EXPECT_FALSE(r->success);
        EXPECT_EQ(r->text, c.text);
        EXPECT_FALSE(r->error.empty());
    }
}
