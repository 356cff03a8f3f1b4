// The framework's HTTP client against a loopback server: back-to-back retries and their
// log lines, what each callback receives, header maps, exact bodies, the PUT header,
// time-outs, and callbacks that throw.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "LocalHttpServer.h"
#include "TestRuntime.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "framework/bootstrap/FrameworkConfig.h"
#include "framework/http/HttpManager.h"

using VeskoFramework::FrameworkConfig;
using VeskoFramework::HttpHeader;
using VeskoFramework::HttpManager;
using Lines = std::vector<std::string>;

namespace {

// 4 MB whose 512th byte is inside a two-byte character: "é" takes bytes 511 and 512.
const std::string& BigAnswer() {
    // Built on first use and then shared. The static initialiser runs once even if the server's
    // thread and the test ask together. The sizes add up as 511 + 2 + 4193787 + 4 = 4194304 bytes,
    // so the answer is exactly 4 << 20 long and ends in TAIL.
    static const std::string answer = [] {
        std::string a(511, 'a');
        a += "\xc3\xa9";
        a += std::string((4u << 20) - a.size() - 4, 'b');
        a += "TAIL";
        return a;
    }();
    return answer;
}

// A loopback port that nothing listens on (bound once, then closed).
int ClosedPort() {
    // The address below leaves sin_port at zero, so bind lets the system pick a free port and
    // getsockname reads back which one it was. No listen call follows, so a later connection to
    // that port is refused rather than left waiting.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        throw std::runtime_error("cannot bind a loopback port");
    ::close(fd);
    // The port is stored in network byte order and has to be swapped before it is printed into a
    // URL.
    return ntohs(addr.sin_port);
}

// What the server saw of one request.
struct Seen {
    // Holds copies, because the request object belongs to the handler call and the test looks at
    // these values later from another thread.
    std::string method, path, body;
    httplib::Headers headers;
};

// Gives each test a fresh loopback server, runtime and log capture. Handlers run on the server's
// threads while the test steps frames on its own, so what they share is either guarded by the
// mutex or atomic.
class Http : public testing::Test {
protected:
    Http() {
        rt = std::make_unique<engine::Runtime>(vesko::test::QuietOptions());
        log = std::make_unique<engine::LogCapture>(rt->log());
        // Copied into the handlers that need it. All copies append to the same list through the
        // captured fixture, under the lock, so requests are stored in the order in which they were
        // recorded.
        auto record = [this](const httplib::Request& req) {
            std::lock_guard lock(mutex);
            seen.push_back({req.method, req.path, req.body, req.headers});
        };
        server.http().Get("/flaky", [this, record](const httplib::Request& req, httplib::Response& res) {
            record(req);
            // The first two calls answer 500 and later ones 200. A request with three attempts
            // therefore ends in success, while a single attempt ends in failure with "busy".
            if (++flakyCalls <= 2) {
                res.status = 500;
                res.set_content("busy", "text/plain");
            } else {
                res.set_content("ok", "text/plain");
            }
        });
        server.http().Get("/missing", [record](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.status = 404;
            res.set_content("X", "text/plain");
        });
        server.http().Get("/bytes", [record](const httplib::Request& req, httplib::Response& res) {
            record(req);
            // The length is given because the third byte is zero: without it the string would end
            // after two bytes.
            res.set_content(std::string("\x1f\x8b\0\xff", 4), "application/octet-stream");
        });
        server.http().Get("/stall", [this, record](const httplib::Request& req, httplib::Response& res) {
            record(req);
            std::unique_lock lock(mutex);
            // Waiting gives up the mutex, so other handlers can still record and the test can
            // still read the list. The 10 seconds are longer than the 8 the time-out tests allow,
            // so "late" cannot pass for a timely answer.
            release.wait_for(lock, std::chrono::seconds(10), [this] { return released; });
            res.set_content("late", "text/plain");
        });
        // Shared by POST and PUT, so a test tells them apart by the recorded method, not by the
        // answer.
        auto echo = [record](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.set_content("{\"code\":200}", "application/json");
        };
        server.http().Post("/echo", echo);
        server.http().Put("/echo", echo);
        server.http().Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(BigAnswer(), "text/plain");
        });
        // Redirects to itself, so a client that follows redirects without a bound would not
        // finish.
        server.http().Get("/loop",
                          [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
        server.http().Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            // Points from HTTP to a local file, to check that a redirect cannot lead the client to
            // another scheme.
            res.set_redirect("file:///etc/hostname");
        });
        server.http().Get("/endless", [](const httplib::Request&, httplib::Response& res) {
            // The provider never marks the body as done and goes on for as long as the sink
            // accepts data. The transfer ends when the client gives up and closes the connection.
            res.set_chunked_content_provider("application/octet-stream", [](size_t, httplib::DataSink& sink) {
                static const std::string block(1 << 20, 'z');
                return sink.write(block.data(), block.size());
            });
        });
        server.Start();
        // Short paths such as "flaky" are resolved against this address. It ends in a slash, as
        // the tests form full addresses by plain appending.
        FrameworkConfig::BaseUrl = server.BaseUrl();
    }
    ~Http() override {
        {
            // The flag changes under the mutex so that a stalled handler cannot miss it between
            // its check and its wait. Without this wake-up a handler could hold up the end of the
            // test for the rest of its 10 seconds.
            std::lock_guard lock(mutex);
            released = true;
        }
        release.notify_all();
        // The capture is attached to the runtime's log, so it goes first.
        log.reset();
        rt.reset();
    }

    // Runs frames until `done` or a few seconds have passed.
    bool StepUntil(const std::function<bool()>& done, double seconds = 5) {
        // The result says whether the condition was met, and the callers assert it. With a
        // condition that stays false, the call serves as a plain wait that keeps frames running.
        return vesko::test::StepUntil(*rt, done, seconds);
    }
    // Picks the captured messages that start with "VKFM." and the prefix, in log order. Searching
    // backwards from position 0 can match at the start alone, so text further inside a message
    // does not count.
    Lines FM(const std::string& prefix) const {
        Lines out;
        for (auto& m : log->Messages())
            if (m.rfind("VKFM." + prefix, 0) == 0) out.push_back(m);
        return out;
    }
    // Returns a copy made under the lock, so the test can walk it while handlers may still be
    // adding entries.
    std::vector<Seen> Requests() {
        std::lock_guard lock(mutex);
        return seen;
    }

    // Callbacks that count what they receive.
    struct Outcome {
        Lines successes, failures;
        // True from the first callback of either kind. A test that wants to show there is just one
        // has to run more frames afterwards.
        bool done() const { return successes.size() + failures.size() > 0; }
    };
    // The callback keeps a reference, so the Outcome has to live until the request has reported.
    // The tests declare it before sending and wait for done() before it goes out of scope.
    static HttpManager::TextCallback Success(Outcome& o) {
        return [&o](const std::string& t) { o.successes.push_back(t); };
    }
    static HttpManager::FailCallback Failure(Outcome& o) {
        return [&o](const std::string& t) { o.failures.push_back(t); };
    }

    vesko::test::LocalHttpServer server;
    std::unique_ptr<engine::Runtime> rt;
    std::unique_ptr<engine::LogCapture> log;
    // Guards both `seen` and `released`, and is the mutex `release` waits with.
    std::mutex mutex;
    std::condition_variable release;
    bool released = false;
    std::vector<Seen> seen;
    // Atomic because handlers count on the server's threads while the test reads and resets it.
    std::atomic<int> flakyCalls{0};
};

// The empty userTag is deliberate data: the expected log line shows that an empty value is still
// written out, in the order given here.
const HttpHeader kHeader{{"Content-Type", "application/json"}, {"channel", "wx"}, {"userTag", ""}};

}  // namespace

TEST_F(Http, RetriesBackToBackAndOnlyTheLastAttemptReports) {
    Outcome o;
    // The last two arguments are the number of attempts and the time-out, where 0 selects the
    // configured default.
    HttpManager::Instance().Get1("flaky", Success(o), Failure(o), kHeader, 3, 0);
    ASSERT_TRUE(StepUntil([&] { return o.done(); }));
    StepUntil([] { return false; }, 0.1);  // nothing further arrives
    EXPECT_EQ(o.successes, Lines{"ok"});
    EXPECT_TRUE(o.failures.empty());
    EXPECT_EQ(flakyCalls, 3);
    const std::string url = server.BaseUrl() + "flaky";
    // The logged loop is the number of attempts still left: 3 attempts give 2, 1 and 0. Every
    // attempt logs its own body, although the first two reach no callback.
    EXPECT_EQ(FM("HttpManager.Get.done"), (Lines{
                                              "VKFM.HttpManager.Get.done = " + url + " result:busy loop = 2",
                                              "VKFM.HttpManager.Get.done = " + url + " result:busy loop = 1",
                                              "VKFM.HttpManager.Get.done = " + url + " result:ok loop = 0",
                                          }));
    const std::string headerLine =
        "VKFM.HttpManager.Get.url = " + url +
        R"( header:{"Content-Type":"application/json","channel":"wx","userTag":""})";
    // Builds three equal lines, one for each attempt, so the header map is logged and sent again
    // on every retry.
    EXPECT_EQ(FM("HttpManager.Get.url"), Lines(3, headerLine));
    for (const Seen& s : Requests()) EXPECT_EQ(s.headers.find("channel")->second, "wx");
}

// Loop counts of 0 and 1 both mean a single attempt, and 3 means three. However many attempts
// fail, the fail callback must run once.
TEST_F(Http, FailuresCallTheFailCallbackOnceWithTheBodyOfTheLastAttempt) {
    struct Case {
        const char* name;
        std::string url;
        int loop;
        int attempts;
        std::string failText;
    } cases[] = {
        {"404, loop 0", server.BaseUrl() + "missing", 0, 1, "X"},
        {"404, loop 1", server.BaseUrl() + "missing", 1, 1, "X"},
        {"404, loop 3", server.BaseUrl() + "missing", 3, 3, "X"},
        {"unreachable, loop 3", "http://127.0.0.1:1/missing", 3, 3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log and the recorded requests are emptied for each case, because the counts below
        // are per case and the fixture is shared by all four.
        log->Clear();
        {
            std::lock_guard lock(mutex);
            seen.clear();
        }
        Outcome o;
        HttpManager::Instance().Get(c.url, Success(o), Failure(o), std::nullopt, c.loop, 0);
        ASSERT_TRUE(StepUntil([&] { return o.done(); }));
        StepUntil([] { return false; }, 0.1);
        EXPECT_TRUE(o.successes.empty());
        EXPECT_EQ(o.failures, Lines{c.failText});
        EXPECT_EQ(static_cast<int>(FM("HttpManager.Get.done").size()), c.attempts);
        // The unreachable case has no body and contacts a different port, so the server has no
        // requests to count. Its three attempts show in the log alone.
        if (!c.failText.empty()) {
            EXPECT_EQ(static_cast<int>(Requests().size()), c.attempts);
        }
        EXPECT_TRUE(FM("HttpManager.Get.url").empty()) << "no header map, no header line";
    }
}

// Sends one request per overload and compares the body byte for byte with what the server
// received. An absent form must give an empty body, not an empty JSON object.
TEST_F(Http, PostBodiesAreExactlyTheGivenBytes) {
    struct Case {
        const char* name;
        std::function<void(Outcome&)> send;
        std::string body;
        std::string contentType;  // empty: none sent
    } cases[] = {
        {"Post1 without a form",
         [](Outcome& o) { HttpManager::Instance().Post1("echo", std::nullopt, Success(o), Failure(o)); }, "",
         ""},
        {"Post1 a = 1",
         [](Outcome& o) {
             // The form becomes a JSON object while kHeader supplies the content type. The cases
             // without a header map show that none is added for them.
             HttpManager::Instance().Post1("echo", HttpHeader{{"a", "1"}}, Success(o), Failure(o), kHeader);
         },
         R"({"a":"1"})", "application/json"},
        {"Post1 keeps the order and writes UTF-8 as it is",
         [](Outcome& o) {
             // Quote and line break must arrive as JSON escapes while the Chinese characters stay
             // raw UTF-8. With z before a, a form sorted by key would fail here.
             HttpManager::Instance().Post1("echo", HttpHeader{{"z", "名字 \"x\"\n"}, {"a", ""}}, Success(o),
                                           Failure(o));
         },
         "{\"z\":\"名字 \\\"x\\\"\\n\",\"a\":\"\"}", ""},
        {"Post3 text",
         [](Outcome& o) { HttpManager::Instance().Post3("echo", "[1, 2]", Success(o), Failure(o), kHeader); },
         "[1, 2]", "application/json"},
        {"Post4 to a url",
         [this](Outcome& o) {
             HttpManager::Instance().Post4(server.BaseUrl() + "echo", "batch", Success(o), Failure(o));
         },
         "batch", ""},
        {"Post5 bytes",
         [](Outcome& o) {
             HttpHeader octet = kHeader;
             // Changes a copy, so the shared header map stays as it is for the other cases.
             octet["Content-Type"] = "application/octet-stream";
             HttpManager::Instance().Post5("echo", {0x1f, 0x8b, 0x00, 0xff}, Success(o), Failure(o), octet);
         },
         std::string("\x1f\x8b\0\xff", 4), "application/octet-stream"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard lock(mutex);
            seen.clear();
        }
        Outcome o;
        c.send(o);
        ASSERT_TRUE(StepUntil([&] { return o.done(); }));
        EXPECT_EQ(o.successes, Lines{"{\"code\":200}"});
        auto requests = Requests();
        // Stops the test here if the count is wrong, since the lines below index the first entry.
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, "POST");
        EXPECT_EQ(requests[0].body, c.body);
        auto type = requests[0].headers.find("Content-Type");
        // A missing header compares as empty text, which is how the table marks cases that send no
        // content type.
        EXPECT_EQ(type == requests[0].headers.end() ? "" : type->second, c.contentType);
    }
    // The log is not emptied between the cases, so the six sends add up to six lines.
    EXPECT_EQ(FM("HttpManager.Post.done = " + server.BaseUrl() + "echo result:{\"code\":200}").size(), 6u);
}

TEST_F(Http, PutSendsOnlyItsContentType) {
    Outcome o;
    HttpManager::Instance().Put1("echo", Success(o), Failure(o));
    ASSERT_TRUE(StepUntil([&] { return o.done(); }));
    EXPECT_EQ(o.successes, Lines{"{\"code\":200}"});
    auto requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "PUT");
    EXPECT_EQ(requests[0].body, "");
    // Collects what is left after the transport's own headers are taken out, so a header added by
    // mistake would show up in the comparison.
    Lines own;  // headers other than what HTTP itself needs and what the server notes
    for (const auto& [name, value] : requests[0].headers)
        if (name != "Host" && name != "Accept" && name != "Content-Length" && name.rfind("REMOTE_", 0) != 0 &&
            name.rfind("LOCAL_", 0) != 0)
            own.push_back(name + ": " + value);
    EXPECT_EQ(own, Lines{"Content-Type: text/json;charset=utf-8"});
    // A PUT logs its result under the Post tag, and its fixed content type gives no header line.
    EXPECT_EQ(FM("HttpManager.Post.done"),
              Lines{"VKFM.HttpManager.Post.done = " + server.BaseUrl() + "echo result:{\"code\":200}"});
    EXPECT_TRUE(FM("HttpManager.Get.url").empty());
}

// Time-out 0 must fall back to the configured value and 1 must override it. The configured value
// is 1 second in the first round and 30 in the second, so using the wrong one in the second round
// would overrun the limits below.
TEST_F(Http, TimeOutsEndAsFailuresWithoutText) {
    for (int timeout : {0, 1}) {
        SCOPED_TRACE(timeout == 0 ? "the default time-out" : "a time-out of its own");
        FrameworkConfig::HttpTimeout = timeout == 0 ? 1 : 30;
        Outcome o;
        const auto start = std::chrono::steady_clock::now();
        HttpManager::Instance().Get1("stall", Success(o), Failure(o), std::nullopt, 1, timeout);
        ASSERT_TRUE(StepUntil([&] { return o.done(); }, 8));
        const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(o.failures, Lines{""});
        // Slightly under the 1 second time-out to leave room for timer rounding. The lower bound
        // shows that the request really waited instead of failing at once.
        EXPECT_GE(waited, 0.9);
        EXPECT_LT(waited, 5.0);
    }
}

TEST_F(Http, BytesArriveUnchangedAndThrowingCallbacksAreContained) {
    std::vector<std::uint8_t> received;
    Outcome o;
    HttpManager::Instance().Get(
        server.BaseUrl() + "bytes",
        HttpManager::BytesCallback([&](const std::vector<std::uint8_t>& b) { received = b; }), Failure(o));
    ASSERT_TRUE(StepUntil([&] { return !received.empty(); }));
    EXPECT_EQ(received, (std::vector<std::uint8_t>{0x1f, 0x8b, 0x00, 0xff}));

    // The route fails twice and succeeds on the third of five attempts, where the callback throws.
    // Two attempts would still be left, so treating the exception as a failure could lead to a
    // retry or a fail callback.
    int failures = 0;
    bool thrown = false;
    HttpManager::Instance().Get1(
        "flaky",
        [&](const std::string&) {
            thrown = true;
            throw std::runtime_error("listener broke");
        },
        [&](const std::string&) { ++failures; }, std::nullopt, 5, 0);
    ASSERT_TRUE(StepUntil([&] { return thrown; }));
    StepUntil([] { return false; }, 0.1);
    EXPECT_EQ(failures, 0) << "a throwing success callback is not a failure";
    EXPECT_TRUE(log->Contains("listener broke"));

    // A header the transport refuses fails the request instead of escaping the frame.
    Outcome bad;
    // The line break in the value would start a second header. The route is past its two 500
    // answers by now, so the failure can come only from the refused header.
    HttpManager::Instance().Get1("flaky", Success(bad), Failure(bad),
                                 HttpHeader{{"userTag", "a\r\nInjected: 1"}});
    ASSERT_TRUE(StepUntil([&] { return bad.done(); }));
    EXPECT_EQ(bad.failures, Lines{""});
    EXPECT_TRUE(log->Contains("VKFM.HttpManager.Send.error"));
}

// Checks the form encoding: the space becomes a plus, the ampersand inside the value becomes %26
// and stays apart from the one between fields, and 名 becomes its three UTF-8 bytes.
TEST_F(Http, FormPostsAreUrlEncodedAndTriedOnce) {
    VeskoFramework::HttpForm form;
    form.AddField("name", "a b&c");
    form.AddField("名", "1");
    Outcome o;
    HttpManager::Instance().Post2("echo", form, Success(o), Failure(o));
    ASSERT_TRUE(StepUntil([&] { return o.done(); }));
    auto requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].body, "name=a+b%26c&%E5%90%8D=1");
    EXPECT_EQ(requests[0].headers.find("Content-Type")->second, "application/x-www-form-urlencoded");
}

TEST_F(Http, LargeAnswersAreLoggedAsTheirStartAndLength) {
    std::string received;
    std::vector<std::uint8_t> bytes;
    // Both requests pass null as their fail callback, and both are under way before the wait,
    // which needs the two answers.
    HttpManager::Instance().Get1(
        "big", [&](const std::string& t) { received = t; }, nullptr);
    HttpManager::Instance().Get(
        server.BaseUrl() + "big",
        HttpManager::BytesCallback([&](const std::vector<std::uint8_t>& b) { bytes = b; }), nullptr);
    ASSERT_TRUE(StepUntil([&] { return !received.empty() && !bytes.empty(); }));
    // Compares inside EXPECT_TRUE because EXPECT_EQ would print both 4 MB strings on a mismatch.
    EXPECT_TRUE(received == BigAnswer()) << "the callbacks get the whole answer";
    EXPECT_EQ(bytes.size(), BigAnswer().size());
    // A cut after 512 bytes would split the two-byte character, so the logged start ends before
    // it, at 511 bytes. The length is that of the whole answer, 4194304.
    const std::string logged = std::string(511, 'a') + "... (" + std::to_string(4u << 20) + " bytes)";
    EXPECT_EQ(FM("HttpManager.Get.done"), Lines(2, "VKFM.HttpManager.Get.done = " + server.BaseUrl() +
                                                       "big result:" + logged + " loop = 0"));
    for (const std::string& m : log->Messages()) EXPECT_EQ(m.find("TAIL"), std::string::npos);
    EXPECT_TRUE(FM("HttpManager.Get.fail").empty());
}

TEST_F(Http, FailuresLogTheirReasonAndPassOnlyTheBody) {
    // Keeps the stalled case to about a second.
    FrameworkConfig::HttpTimeout = 1;
    const std::string closed = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/";
    struct Case {
        std::string url;
        std::string reason;  // a fragment of the logged reason
        std::string failText;
    } cases[] = {
        {server.BaseUrl() + "missing", "404 Not Found", "X"},
        {server.BaseUrl() + "flaky", "500", "busy"},
        {closed + "x", "Connection refused", ""},
        {server.BaseUrl() + "stall", "Timeout", ""},
        {server.BaseUrl() + "loop", "Redirect refused", ""},
        {server.BaseUrl() + "to-file", "Redirect refused", ""},
        {server.BaseUrl() + "endless", "longer than the limit", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        log->Clear();
        // An earlier request could have used up the route's 500 answers, so the count starts again
        // and the single attempt gets "busy".
        flakyCalls = 0;
        Outcome o;
        HttpManager::Instance().Get(c.url, Success(o), Failure(o));
        ASSERT_TRUE(StepUntil([&] { return o.done(); }, 8));
        EXPECT_EQ(o.failures, Lines{c.failText});
        // The full address is part of the prefix, so exactly one failure line must exist for this
        // request. The reason stays in the log, while the callback gets the body or empty text.
        const Lines fails = FM("HttpManager.Get.fail = " + c.url + " error:");
        ASSERT_EQ(fails.size(), 1u) << testing::PrintToString(log->Messages());
        EXPECT_NE(fails[0].find(c.reason), std::string::npos) << fails[0];
        // The done line follows a failure too, carrying the same text as the callback.
        EXPECT_EQ(FM("HttpManager.Get.done = " + c.url + " result:" + c.failText + " loop = 0").size(), 1u);
    }
    log->Clear();
    Outcome post;
    // Posts have their own failure tag, so the refused connection is checked on that path as well.
    HttpManager::Instance().Post4(closed + "x", "body", Success(post), Failure(post));
    ASSERT_TRUE(StepUntil([&] { return post.done(); }));
    const Lines fails = FM("HttpManager.Post.fail = " + closed + "x error:");
    ASSERT_EQ(fails.size(), 1u);
    EXPECT_NE(fails[0].find("Connection refused"), std::string::npos) << fails[0];
}
