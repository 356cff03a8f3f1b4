// Web requests against a real HTTP server on loopback: results, headers, bodies,
// time-outs, file URLs, textures, routines, many requests in flight, abort and the end
// of the runtime.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include "TestFiles.h"
#include "TestRuntime.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "LoopbackServer.h"
#include "RawHttpCapture.h"
#include "engine/core/Application.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/net/FileTransfer.h"
#include "engine/net/WebRequest.h"
#include "engine/net/WebRequestSystem.h"

using namespace engine;
using nettest::LoopbackServer;
using Result = WebRequest::Result;

namespace {

// A fresh folder inside the current runtime's data folder, where file URLs may read.
std::filesystem::path TempDir() {
    // The counter gives two calls in one process different folders (files1, files2), and
    // remove_all drops what an earlier run may have left under the same name. The path depends on
    // the current runtime, so a runtime has to exist when this is called.
    static int n = 0;
    auto dir = std::filesystem::path(Application::persistentDataPath()) / ("files" + std::to_string(++n));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// Holds handlers until released (or a safety limit passes), so a test decides when the
// server answers.
class Gate {
public:
    // Returns at once if the gate was opened earlier, because the predicate is checked before
    // sleeping. The result of wait_for is ignored: after ten seconds the handler goes on and
    // answers as if released, so a test that relies on held answers has to be finished with them
    // by then.
    void Wait() {
        std::unique_lock lock(m_);
        cv_.wait_for(lock, std::chrono::seconds(10), [&] { return open_; });
    }
    // The gate has no way to close again, so a handler that arrives after this call passes
    // straight through.
    void Open() {
        {
            std::lock_guard lock(m_);
            open_ = true;
        }
        // Many handlers can be blocked at the same time, one per held request, so all of them have
        // to be woken.
        cv_.notify_all();
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool open_ = false;
};

// Counts its own updates, so a test can compare them with the number of frames stepped and see
// whether requests held any frame up.
class Ticker : public Behaviour {
    VESKO_TYPE(Ticker, Behaviour)
public:
    int updates = 0;
    void Update() override { ++updates; }
};
VESKO_REGISTER(Ticker);

// Has no behaviour of its own; it is the component on which a test starts its routine.
class Host : public Behaviour {
    VESKO_TYPE(Host, Behaviour)
};
VESKO_REGISTER(Host);

// What the echo handler saw of the last request. The handler writes it on a server thread and the
// test reads it on its own, so both sides take m first.
struct Received {
    std::mutex m;
    std::string method, body, contentType;
    bool hasContentType = false;
};

// Pairs a live server with a runtime for one test. Handlers run on the server's threads, while
// requests advance only as the test steps the runtime, so a test sends, steps until done and then
// looks at the result. The tests share no server, gate or runtime, because gtest builds a new
// fixture for each.
class WebRequestTest : public ::testing::Test {
protected:
    // All common handlers are added before Start(), which returns once the server accepts
    // connections; from then on Url() has a real port to put into addresses.
    WebRequestTest() {
        auto& http = server.http();
        http.Get("/ok", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello", "text/plain");
        });
        http.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such thing", "text/plain");
        });
        http.Get("/fail", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("{\"code\":500}", "application/json");
        });
        http.Get("/redirect",
                 [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/ok"); });
        http.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
        // A redirect that leaves HTTP for a local file. The client has to refuse it, or a remote
        // server could make it read files.
        http.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/hostname");
        });
        // Blocks a server thread until the gate opens. The answer repeats the parameter i, so a
        // test sending many of these can tell that each request got its own answer.
        http.Get("/held", [this](const httplib::Request& req, httplib::Response& res) {
            gate.Wait();
            res.set_content("held " + req.get_param_value("i"), "text/plain");
        });
        // One handler serves both POST and PUT, so it records the method as well. It sends the
        // body back, which lets a single request check the upload and the download.
        auto echo = [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(received.m);
            received.method = req.method;
            received.body = req.body;
            // Kept apart from the value because get_header_value gives an empty string for an
            // absent header too.
            received.hasContentType = req.has_header("Content-Type");
            received.contentType = req.get_header_value("Content-Type");
            res.set_content(req.body, "application/octet-stream");
        };
        // Sends 64 KiB blocks in chunked encoding, so no length is announced. The result of write
        // is passed on, which ends the answer once the client has closed the connection.
        http.Get("/endless", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/octet-stream", [](size_t, httplib::DataSink& sink) {
                static const std::string block(64 << 10, 'z');
                return sink.write(block.data(), block.size());
            });
        });
        // Answers with exactly n bytes through set_content, so unlike the endless answer this one
        // announces its length up front.
        http.Get("/sized", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(std::string(std::stoul(req.get_param_value("n")), 's'),
                            "application/octet-stream");
        });
        http.Post("/echo", echo);
        http.Put("/echo", echo);
        server.Start();
    }
    // Runs before the members are destroyed. Stopping the server waits for its running handlers,
    // so a gate left shut would hold up the teardown until the ten-second limit.
    ~WebRequestTest() override { gate.Open(); }

    // Frames of 1/60 s, paced a little so a slow answer does not spin the CPU.
    long StepUntil(const std::function<bool()>& done, long maxFrames = 2000) {
        long frames = 0;
        while (!done() && frames < maxFrames) {
            rt.Step(1.0 / 60);
            ++frames;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return frames;
    }
    // Returns the number of frames stepped, which some tests check. SendWebRequest() hands back
    // the request itself, so the call can be wrapped directly: Run(r->SendWebRequest()).
    long Run(const std::shared_ptr<WebRequest>& r) {
        return StepUntil([&] { return r->isDone(); });
    }

    // The order of the members matters. They are destroyed in reverse: first the runtime with its
    // transfers, then the server, whose threads are joined, and last received and gate, which the
    // handlers use through this until those threads have ended.
    Gate gate;
    Received received;
    LoopbackServer server;
    Runtime rt{vesko::test::QuietOptions()};
};

TEST_F(WebRequestTest, ResultKindsFollowTheAnswer) {
    struct Case {
        std::string url;
        Result result;
        long code;
        std::string text;
        std::string error;  // a fragment; empty: no error
    };
    // The last three rows fail below the level of an HTTP answer. With nothing listening there is
    // no status, so the code is 0; a refused redirect keeps the 302 that was received, but is
    // still a ConnectionError and not a ProtocolError.
    const Case cases[] = {
        {server.Url("/ok"), Result::Success, 200, "hello", ""},
        {server.Url("/redirect"), Result::Success, 200, "hello", ""},
        {"http://localhost:" + std::to_string(server.port()) + "/ok", Result::Success, 200, "hello",
         ""},  // resolved
        {server.Url("/missing"), Result::ProtocolError, 404, "no such thing", "HTTP/1.1 404 Not Found"},
        {server.Url("/fail"), Result::ProtocolError, 500, "{\"code\":500}", "500"},
        // Without a scheme the URL goes out as HTTP, and its status counts as one.
        {"127.0.0.1:" + std::to_string(server.port()) + "/missing", Result::ProtocolError, 404,
         "no such thing", "404"},
        {"http://127.0.0.1:" + std::to_string(nettest::ClosedPort()) + "/ok", Result::ConnectionError, 0, "",
         "Connection refused"},
        {server.Url("/loop"), Result::ConnectionError, 302, "", "Redirect refused"},
        {server.Url("/to-file"), Result::ConnectionError, 302, "", "Redirect refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        auto r = WebRequest::Get(c.url);
        int calls = 0;
        // Counts the calls, since a request has to report completion exactly once whether it
        // succeeds or fails.
        r->completed = [&](AsyncOperation&) { ++calls; };
        r->SendWebRequest();
        EXPECT_FALSE(r->isDone());  // nothing completes before a frame pumps the transfers
        EXPECT_EQ(r->result(), Result::InProgress);
        Run(r);
        ASSERT_TRUE(r->isDone());
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(r->result(), c.result);
        EXPECT_EQ(r->responseCode(), c.code);
        EXPECT_EQ(r->downloadHandler().text(), c.text);
        // An empty fragment is found in any string, so rows that expect no error need this
        // separate comparison.
        if (c.error.empty())
            EXPECT_EQ(r->error(), "");
        else
            EXPECT_NE(r->error().find(c.error), std::string::npos) << r->error();
        // Progress ends at 1 for failed requests as well, so code waiting on it does not hang.
        EXPECT_FLOAT_EQ(r->downloadProgress(), 1.f);
    }
    auto ok = WebRequest::Get(server.Url("/ok"));
    Run(ok->SendWebRequest());
    // The lookup ignores the case of the name, and an absent header gives an empty string, not an
    // error. The length of 5 is that of "hello".
    EXPECT_EQ(ok->GetResponseHeader("content-type"), "text/plain");
    EXPECT_EQ(ok->GetResponseHeader("Content-Length"), "5");
    EXPECT_EQ(ok->GetResponseHeader("X-Absent"), "");
    EXPECT_EQ(ok->downloadedBytes(), 5u);
    // A request object can be sent once; a second attempt throws even after the first has
    // completed.
    EXPECT_THROW(ok->SendWebRequest(), std::logic_error);
}

TEST_F(WebRequestTest, HeadersGoOutInTheCallersOrder) {
    nettest::RawHttpCapture capture;
    auto r = WebRequest::Get(capture.Url("/order"));
    r->SetRequestHeader("Zeta", "1");
    r->SetRequestHeader("alpha", "a");
    r->SetRequestHeader("Content-Type", "application/json");
    r->SetRequestHeader("userTag", "");
    r->SetRequestHeader("Middle", "m");
    r->SetRequestHeader("ZETA", "2");  // replaces the value, keeps the place
    Run(r->SendWebRequest());
    ASSERT_EQ(r->result(), Result::Success) << r->error();

    std::vector<std::string> ours;
    // The client adds headers of its own, so only the ones set here are compared. The match is
    // case-sensitive: had the later "ZETA" replaced the spelling too, the first entry would be
    // missing and the comparison would fail.
    for (auto& n : capture.HeaderNames())
        if (n == "Zeta" || n == "alpha" || n == "Content-Type" || n == "userTag" || n == "Middle")
            ours.push_back(n);
    EXPECT_EQ(ours, (std::vector<std::string>{"Zeta", "alpha", "Content-Type", "userTag", "Middle"}));
    std::string head = capture.head();
    // The line breaks on both sides pin down the whole header line. For userTag they show that a
    // header with an empty value is sent, with nothing after the colon, and not left out.
    EXPECT_NE(head.find("\r\nZeta: 2\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("\r\nuserTag:\r\n"), std::string::npos) << head;
    EXPECT_EQ(head.find("Zeta: 1"), std::string::npos) << head;
}

TEST_F(WebRequestTest, BadHeadersAreRefusedAndLoseNothing) {
    auto r = WebRequest::Get(server.Url("/ok"));
    r->SetRequestHeader("channel", "c1");
    // A line break in a value would end the header and let the rest pass as another one: the first
    // row would add a second Host line. A name may not be empty or contain a space or a colon,
    // since the colon separates it from the value.
    const std::pair<std::string, std::string> bad[] = {
        {"X-Inject", "a\r\nHost: evil"},
        {"X-Inject", "a\nb"},
        {"X-Inject", "a\rb"},
        {"Bad Name", "v"},
        {"X:Y", "v"},
        {"", "v"},
    };
    for (auto& [name, value] : bad) {
        SCOPED_TRACE(name + "=" + value);
        try {
            r->SetRequestHeader(name, value);
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            // The message has to name the method that was called, so that the error leads back to
            // the caller's line.
            EXPECT_NE(std::string(e.what()).find("SetRequestHeader"), std::string::npos) << e.what();
        }
    }
    // A refused header leaves the list as it was, with neither a partial entry nor the loss of the
    // one set before.
    EXPECT_EQ(r->requestHeaders(), (std::vector<std::pair<std::string, std::string>>{{"channel", "c1"}}));
    r->SendWebRequest();
    // Headers are fixed once the request is sent; a late one throws instead of being silently
    // ignored.
    EXPECT_THROW(r->SetRequestHeader("late", "x"), std::logic_error);
    Run(r);
    EXPECT_EQ(r->result(), Result::Success);
}

TEST_F(WebRequestTest, PostAndPutBodiesArriveByteExact) {
    std::string binary;
    // Every byte value appears once, starting with zero, so code that treated the body as a C
    // string would send nothing. With the filler added below, the body is 256 + 300000 = 300256
    // bytes.
    for (int i = 0; i < 256; ++i) binary.push_back(static_cast<char>(i));
    binary += std::string(300000, '\x7f');  // larger than one socket write
    struct Case {
        std::string method;
        std::string body;
        std::string contentType;  // empty: none set
    };
    const Case cases[] = {
        {"POST", binary, ""},
        {"PUT", binary, "application/octet-stream"},
        {"POST", "{\"a\":\"1\"}", "application/json"},
        {"PUT", "", "text/json;charset=utf-8"},
        {"POST", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method + " " + std::to_string(c.body.size()) + " bytes, type '" + c.contentType + "'");
        std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(c.body.data()),
                                            c.body.size());
        auto r = c.method == "POST" ? WebRequest::Post(server.Url("/echo"), bytes)
                                    : WebRequest::Put(server.Url("/echo"), bytes);
        if (!c.contentType.empty()) r->SetRequestHeader("Content-Type", c.contentType);
        Run(r->SendWebRequest());
        ASSERT_EQ(r->result(), Result::Success) << r->error();
        // Held to the end of this pass of the loop and released before the next request goes out.
        // If it were still held then, the echo handler would block on it and the request could not
        // complete.
        std::lock_guard lock(received.m);
        EXPECT_EQ(received.method, c.method);
        // Compared inside EXPECT_TRUE, so a mismatch does not print two bodies of 300 KB.
        EXPECT_TRUE(received.body == c.body);
        // Without a type set by the caller no Content-Type may be sent at all, not even a default
        // one.
        EXPECT_EQ(received.hasContentType, !c.contentType.empty());
        EXPECT_EQ(received.contentType, c.contentType);
        EXPECT_TRUE(r->downloadHandler().text() == c.body);
        EXPECT_EQ(r->downloadHandler().data().size(), c.body.size());
        EXPECT_EQ(r->uploadedBytes(), c.body.size());
    }
}

TEST_F(WebRequestTest, TimeoutEndsAnAnswerThatTakesTooLong) {
    auto r = WebRequest::Get(server.Url("/held?i=0"));
    r->timeout = 1;
    long frames = Run(r->SendWebRequest());
    ASSERT_TRUE(r->isDone());
    EXPECT_EQ(r->result(), Result::ConnectionError);
    EXPECT_NE(r->error().find("Timeout"), std::string::npos) << r->error();
    EXPECT_EQ(r->downloadHandler().text(), "");
    EXPECT_GT(frames, 10);  // the frames went on while the request waited

    // A request waiting for a free connection times out just the same.
    std::vector<std::shared_ptr<WebRequest>> holders;
    // Takes up every connection the client may open with requests the server holds, so the next
    // request has to wait inside the client.
    for (long i = 0; i < WebRequestSystem::kMaxConnections; ++i)
        holders.push_back(WebRequest::Get(server.Url("/held?i=" + std::to_string(i)))->SendWebRequest());
    auto queued = WebRequest::Get(server.Url("/ok"));
    queued->timeout = 1;
    Run(queued->SendWebRequest());
    EXPECT_EQ(queued->result(), Result::ConnectionError);
    EXPECT_NE(queued->error().find("Timeout"), std::string::npos) << queued->error();
    // Shows that no connection became free in the meantime, so the request above really timed out
    // while waiting its turn.
    EXPECT_TRUE(std::none_of(holders.begin(), holders.end(), [](auto& h) { return h->isDone(); }));

    auto negative = WebRequest::Get(server.Url("/ok"));
    negative->timeout = -1;
    // The value is checked when the request is sent; assigning it does not throw.
    EXPECT_THROW(negative->SendWebRequest(), std::invalid_argument);
}

TEST_F(WebRequestTest, FileUrlsReadFilesAndNameWhatIsMissing) {
    auto dir = TempDir();
    // The length is given because a plain literal would end at the embedded zero, after 9
    // characters. The 19 bytes are 9 for the line, the zero, 0xff, 7 for " binary", and the
    // literal's own closing zero.
    std::string bytes = std::string("line one\n\0\xff binary", 19);
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the request reads it.
    std::ofstream(dir / "data.bin", std::ios::binary) << bytes;

    auto found = WebRequest::Get("file://" + (dir / "data.bin").string());
    Run(found->SendWebRequest());
    EXPECT_EQ(found->result(), Result::Success) << found->error();
    EXPECT_TRUE(found->downloadHandler().text() == bytes);

    std::string large(3 << 20, '\0');  // read over many transfer passes
    // The bytes run 0, 7, 14 up to 252, then 3, because the product is cut to eight bits.
    // Neighbouring bytes differ, so a piece put in the wrong place by an odd offset shows up in
    // the comparison.
    for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7);
    std::ofstream(dir / "large.bin", std::ios::binary) << large;
    auto big = WebRequest::Get("file://" + (dir / "large.bin").string());
    Run(big->SendWebRequest());
    EXPECT_EQ(big->result(), Result::Success) << big->error();
    EXPECT_TRUE(big->downloadHandler().text() == large);

    auto missingPath = (dir / "absent.json").string();
    auto missing = WebRequest::Get("file://" + missingPath);
    Run(missing->SendWebRequest());
    EXPECT_EQ(missing->result(), Result::ConnectionError);
    EXPECT_NE(missing->error().find(missingPath), std::string::npos) << missing->error();
    EXPECT_EQ(missing->downloadHandler().text(), "");
}

TEST_F(WebRequestTest, FileUrlsReadOnlyRegularFilesWithinTheLimitsAcrossFrames) {
    auto dir = TempDir();
    const auto fifo = dir / "fifo";
    // Opening a FIFO for reading normally blocks until someone opens it for writing, which here
    // would stop the frames themselves.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string url;
        Result result;
        std::string error;
    };
    const Case refused[] = {
        {"file://" + fifo.string(), Result::ConnectionError,
         "not a regular file"},                                                    // would wait for a writer
        {"file:///dev/zero", Result::ProtocolError, "Refused to read /dev/zero"},  // would never end
        {"file://" + dir.string(), Result::ConnectionError, ""},
        {"file://otherhost/etc/hostname", Result::ConnectionError, "otherhost"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.url);
        auto r = WebRequest::Get(c.url);
        // A refusal has to come within two frames, so none of these paths may be waited on or read
        // at length.
        EXPECT_LE(Run(r->SendWebRequest()), 2);
        EXPECT_EQ(r->result(), c.result) << r->error();
        // The directory row has an empty fragment, which is found in any text, so for that row
        // only the result and the empty data count.
        EXPECT_NE(r->error().find(c.error), std::string::npos) << r->error();
        EXPECT_TRUE(r->downloadHandler().data().empty());
    }

    // A file larger than one frame's slice is read over several frames, with progress.
    std::string large((FileTransfer::kSliceBytes * 5) / 2, '\0');
    for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 13);
    std::ofstream(dir / "large.bin", std::ios::binary) << large;
    auto big = WebRequest::Get("file://" + (dir / "large.bin").string());
    big->SendWebRequest();
    rt.Step(1.0 / 60);
    EXPECT_FALSE(big->isDone());
    EXPECT_GT(big->downloadProgress(), 0.f);
    EXPECT_LT(big->downloadProgress(), 1.f);
    // The file is two and a half slices long. The single step above read the first, so one full
    // slice and the remaining half take two more frames.
    EXPECT_EQ(Run(big), 2);
    EXPECT_EQ(big->result(), Result::Success) << big->error();
    EXPECT_TRUE(big->downloadHandler().text() == large);

    auto capped = WebRequest::Get("file://" + (dir / "large.bin").string());
    // The file is far larger than this, so the read has to fail; what was read up to then is not
    // handed out either.
    capped->maxResponseBytes = 1000;
    Run(capped->SendWebRequest());
    EXPECT_EQ(capped->result(), Result::DataProcessingError);
    EXPECT_NE(capped->error().find("limit of 1000 bytes"), std::string::npos) << capped->error();
    EXPECT_TRUE(capped->downloadHandler().data().empty());

    // Percent-escapes name the file they stand for.
    std::ofstream(dir / "a b.txt") << "spaced";
    auto spaced = WebRequest::Get("file://" + dir.string() + "/a%20b.txt");
    Run(spaced->SendWebRequest());
    EXPECT_EQ(spaced->downloadHandler().text(), "spaced") << spaced->error();
    std::filesystem::remove_all(dir);
}

TEST_F(WebRequestTest, FileUrlsReadOnlyInsideTheGamesDataFolders) {
    namespace fs = std::filesystem;
    // Resolved through any links, so that the prefix used in the URLs and looked for in the error
    // texts is the real folder.
    const fs::path data = fs::weakly_canonical(Application::persistentDataPath());
    const std::string d = data.string();
    std::ofstream(data / "inside.txt") << "inside";
    fs::create_directories(data / "sub");
    // Links are judged by where they lead: the first two point out of the data folder and are
    // refused, while inside-link points back into it and is read.
    fs::create_symlink("/etc/hostname", data / "host-link");
    fs::create_directory_symlink("/etc", data / "etc-link");
    fs::create_symlink(data / "inside.txt", data / "inside-link");
    // Needed for the row with tmp-link/x/../../etc/hostname. Shortened as text, that path becomes
    // etc/hostname inside the data folder; followed through the link to /tmp, it climbs to the
    // real /etc/hostname. It must be refused.
    fs::create_directory_symlink(fs::temp_directory_path(), data / "tmp-link");
    struct Case {
        std::string url;
        std::string text;  // empty: refused
    };
    // The sibling row guards against comparing paths as bare text: with a data folder /a/data it
    // leads to /a/datax/inside.txt, which begins with the same characters but lies outside.
    // Escaped dots and slashes have to be decoded before the check, or they would slip past it.
    const Case cases[] = {
        {"file://" + d + "/../../../../etc/hostname", ""},
        {"file://" + d + "/%2e%2e/%2E%2E/%2e%2e/%2e%2e/etc/hostname", ""},
        {"file://" + d + "/..%2f..%2f..%2f..%2fetc%2fhostname", ""},
        {"file://" + d + "/sub/%2e%2e/%2e%2e/" + data.filename().string() + "x/inside.txt", ""},  // a sibling
        {"file://" + d + "/host-link", ""},
        {"file://" + d + "/etc-link/hostname", ""},
        {"file://" + d + "/tmp-link/x/%2e%2e/%2e%2e/etc/hostname", ""},
        {"file:///proc/self/environ", ""},
        {"file://localhost/proc/self/environ", ""},
        {"file:///etc/hostname", ""},
        {"file://" + d + "/sub/../inside.txt", "inside"},
        {"file://" + d + "/sub/%2e%2e/inside.txt", "inside"},
        {"file://" + d + "/inside-link", "inside"},
        {"file://" + (fs::path(Resources::Store().root()) / "ProjectSettings.json").string(), "{"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        auto r = WebRequest::Get(c.url);
        Run(r->SendWebRequest());
        if (c.text.empty()) {
            EXPECT_EQ(r->result(), Result::ProtocolError) << r->error();
            EXPECT_NE(r->error().find("Refused to read"), std::string::npos) << r->error();
            EXPECT_NE(r->error().find(d), std::string::npos)
                << "names the folders it may read: " << r->error();
            EXPECT_TRUE(r->downloadHandler().data().empty());
        } else {
            EXPECT_EQ(r->result(), Result::Success) << r->error();
            // Only the beginning is compared, because for ProjectSettings.json just the opening
            // brace is known here.
            EXPECT_EQ(r->downloadHandler().text().substr(0, c.text.size()), c.text);
        }
    }
}

TEST_F(WebRequestTest, AnswersLongerThanTheLimitEndWithoutKeepingThem) {
    struct Case {
        std::string url;
        std::uint64_t limit;
        Result result;
    };
    // The limit has to work in two ways: by counting what arrives when no length is announced, and
    // by the announced length. It is inclusive, so 100000 bytes pass a limit of 100000.
    const Case cases[] = {
        {server.Url("/endless"), 1 << 20, Result::DataProcessingError},        // no length announced
        {server.Url("/sized?n=200000"), 100000, Result::DataProcessingError},  // announced too long
        {server.Url("/sized?n=100000"), 100000, Result::Success},              // exactly the limit
        {server.Url("/endless"), WebRequest::kDefaultMaxResponseBytes, Result::DataProcessingError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url + " limit " + std::to_string(c.limit));
        auto r = WebRequest::Get(c.url);
        r->maxResponseBytes = c.limit;
        Run(r->SendWebRequest());
        EXPECT_EQ(r->result(), c.result) << r->error();
        if (c.result == Result::Success) {
            // This row asks for as many bytes as its limit, so the limit also serves as the
            // expected size.
            EXPECT_EQ(r->downloadHandler().data().size(), c.limit);
        } else {
            EXPECT_NE(r->error().find("longer than the limit"), std::string::npos) << r->error();
            EXPECT_TRUE(r->downloadHandler().data().empty());
        }
    }
}

TEST_F(WebRequestTest, TextureRequestsDecodeImages) {
    // 2x2 RGBA, top row first as image files store it: red, green / blue, half-clear white.
    const std::uint8_t pixels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
    Texture2D source;
    source.SetPixelsTopDown(2, 2, pixels);
    std::vector<std::uint8_t> encoded = source.EncodeToPNG();
    ASSERT_FALSE(encoded.empty());
    std::string pngBytes(encoded.begin(), encoded.end());
    server.http().Get("/img.png", [pngBytes](const httplib::Request&, httplib::Response& res) {
        res.set_content(pngBytes, "image/png");
    });

    auto img = WebRequest::GetTexture(server.Url("/img.png"));
    Run(img->SendWebRequest());
    ASSERT_EQ(img->result(), Result::Success) << img->error();
    auto tex = img->downloadHandler().texture();
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->width(), 2);
    EXPECT_EQ(tex->height(), 2);
    // GetPixel counts rows from the bottom, while the source was given from the top. Red, the
    // first pixel of the array, is therefore at y = 1, and blue, the first of the second row, at y
    // = 0.
    EXPECT_EQ(tex->GetPixel(0, 1), (Color{1, 0, 0, 1}));  // top left
    EXPECT_EQ(tex->GetPixel(0, 0), (Color{0, 0, 1, 1}));  // bottom left
    EXPECT_NEAR(tex->GetPixel(1, 0).a, 128 / 255.f, 1e-6);

    auto text = WebRequest::GetTexture(server.Url("/ok"));
    Run(text->SendWebRequest());
    EXPECT_EQ(text->result(), Result::DataProcessingError);
    EXPECT_NE(text->error().find("decode"), std::string::npos) << text->error();
    EXPECT_EQ(text->downloadHandler().texture(), nullptr);
    // The transfer itself went well, so the received bytes stay readable although they are not an
    // image.
    EXPECT_EQ(text->downloadHandler().text(), "hello");

    auto absent = WebRequest::GetTexture(server.Url("/missing"));
    Run(absent->SendWebRequest());
    EXPECT_EQ(absent->result(), Result::ProtocolError);
}

// The URL is taken by value because a coroutine keeps its own copy of such a parameter; a
// reference to the caller's temporary string would dangle after the first co_await. The log is
// only pointed to, so it has to outlive the routine.
Routine FetchTwice(std::string url, std::vector<std::string>* log) {
    auto first = WebRequest::Get(url);
    // Noted before sending, so the log can show that the routine was resumed in a later frame and
    // did not run straight through the await.
    long sentAt = Time::frameCount();
    co_await first->SendWebRequest();
    log->push_back(first->downloadHandler().text() +
                   (Time::frameCount() > sentAt ? " later" : " same frame"));
    auto second = WebRequest::Get(url);
    co_await second->SendWebRequest();
    log->push_back(second->downloadHandler().text());
}

TEST_F(WebRequestTest, RoutinesAwaitRequests) {
    auto* host = GameObject::Create("host")->AddComponent<Host>();
    std::vector<std::string> log;
    auto c = host->StartCoroutine(FetchTwice(server.Url("/ok"), &log));
    // Keeps the log, which the routine writes to, in scope until the routine has ended.
    StepUntil([&] { return !c.IsRunning(); });
    EXPECT_EQ(log, (std::vector<std::string>{"hello later", "hello"}));
}

TEST_F(WebRequestTest, HundredRequestsInFlightWhileFramesRun) {
    auto* ticker = GameObject::Create("ticker")->AddComponent<Ticker>();
    std::vector<std::shared_ptr<WebRequest>> requests;
    // The server's pool has 48 threads, so a hundred held requests cannot all be inside a handler
    // at once; the rest have to wait without being lost.
    for (int i = 0; i < 100; ++i)
        requests.push_back(WebRequest::Get(server.Url("/held?i=" + std::to_string(i)))->SendWebRequest());
    auto done = [&] {
        return std::all_of(requests.begin(), requests.end(), [](auto& r) { return r->isDone(); });
    };
    StepUntil([] { return false; }, 30);  // the server holds every answer meanwhile
    EXPECT_EQ(ticker->updates, 30);
    // Requests that still wait for a connection count as in flight too.
    EXPECT_EQ(rt.Singleton<WebRequestSystem>().inFlight(), 100u);
    EXPECT_TRUE(std::none_of(requests.begin(), requests.end(), [](auto& r) { return r->isDone(); }));

    gate.Open();
    long frames = StepUntil(done);
    ASSERT_TRUE(done());
    // One update per frame, also while the answers come in and the waiting requests take over
    // freed connections.
    EXPECT_EQ(ticker->updates, 30 + frames);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(requests[i]->result(), Result::Success) << requests[i]->error();
        EXPECT_EQ(requests[i]->downloadHandler().text(), "held " + std::to_string(i));
    }
    EXPECT_EQ(rt.Singleton<WebRequestSystem>().inFlight(), 0u);
}

TEST_F(WebRequestTest, AbortAndTheRuntimeEndingStopTransfers) {
    auto aborted = WebRequest::Get(server.Url("/held?i=1"));
    int abortedCalls = 0;
    aborted->completed = [&](AsyncOperation&) { ++abortedCalls; };
    aborted->SendWebRequest();
    // A few frames let the transfer get going, so that Abort() meets a request already under way.
    StepUntil([] { return false; }, 3);
    // Ends the request on the spot: it is done, has its error and has called completed before any
    // further frame. The second call below finds it done and changes nothing.
    aborted->Abort();
    EXPECT_TRUE(aborted->isDone());
    EXPECT_EQ(aborted->result(), Result::ConnectionError);
    EXPECT_EQ(aborted->error(), "Request aborted");
    EXPECT_EQ(abortedCalls, 1);
    aborted->Abort();
    EXPECT_EQ(abortedCalls, 1);

    std::shared_ptr<WebRequest> orphan;
    int orphanCalls = 0;
    {
        // A second runtime, created while the fixture's own is alive. The request sent in this
        // block belongs to it and is still held by the server when the block ends.
        Runtime inner(vesko::test::QuietOptions());
        orphan = WebRequest::Get(server.Url("/held?i=2"));
        orphan->completed = [&](AsyncOperation&) { ++orphanCalls; };
        orphan->SendWebRequest();
        inner.Step(1.0 / 60);
        inner.Step(1.0 / 60);
    }
    EXPECT_TRUE(orphan->isDone());
    EXPECT_EQ(orphan->result(), Result::ConnectionError);
    // Unlike Abort(), the end of a runtime finishes its requests without calling completed, so no
    // callback runs into objects that are being torn down.
    EXPECT_EQ(orphanCalls, 0);
    // The request object outlives its runtime through the shared pointer, so disposing of it has
    // to work with that runtime gone.
    orphan->Dispose();

    // The outer runtime's transfers are untouched by the inner one ending.
    gate.Open();
    // Sent after the inner runtime has ended, so it has to reach the outer one, whose frames Run()
    // steps. The gate is open by now, so the answer comes without waiting.
    auto after = WebRequest::Get(server.Url("/held?i=3"));
    Run(after->SendWebRequest());
    EXPECT_EQ(after->downloadHandler().text(), "held 3");
}

}  // namespace
