// 1000 GETs to a loopback server: through the engine's web requests and frame loop
// (Runtime::Step with a tiny frame time until all are done), against the same 1000
// through libcurl's multi interface alone, with the same connection limit and the same
// feeding of new transfers as earlier ones finish.

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/net/WebRequest.h"
#include "engine/net/WebRequestSystem.h"

namespace {

// Both benchmarks send this many requests per iteration and report it as items, so their
// items-per-second figures compare directly.
constexpr int kRequests = 1000;

// The constructor returns only once the accept loop runs on its own thread, so url() can be
// requested at once.
class BenchServer {
public:
    BenchServer() {
        // The server owns and deletes this pool. A worker stays with a keep-alive connection until
        // it closes, so a 49th open connection would wait for a free worker.
        server_.new_task_queue = [] { return new httplib::ThreadPool(48); };
        server_.set_tcp_nodelay(true);
        // High enough that connections are reused rather than closed and reopened: even a single
        // connection could carry 100 batches of 1000.
        server_.set_keep_alive_max_count(100000);
        // Setting this callback replaces the default one, hence the explicit call to the defaults.
        // It runs while the socket is being bound, so fd_ is known before the second listen()
        // below.
        server_.set_socket_options([this](socket_t sock) {
            httplib::default_socket_options(sock);
            fd_ = sock;
        });
        server_.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello from the loopback server", "text/plain");
        });
        int port = server_.bind_to_any_port("127.0.0.1");
        if (fd_ >= 0) ::listen(fd_, 256);  // the library's backlog of 5 drops bursts of connections
        url_ = "http://127.0.0.1:" + std::to_string(port) + "/hello";
        // listen_after_bind() blocks until stop(), so it needs a thread of its own.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // stop() has to come first: it makes the accept loop return, and join() would otherwise wait
    // forever.
    ~BenchServer() {
        server_.stop();
        thread_.join();
    }
    const std::string& url() const { return url_; }

private:
    httplib::Server server_;
    std::thread thread_;
    std::string url_;
    int fd_ = -1;
};

// Built on the first call and shared by both benchmarks, which call it before their timed loops,
// so server start-up is not measured.
BenchServer& Server() {
    static BenchServer server;
    return server;
}

void BM_WebRequestsThroughFrameLoop(benchmark::State& state) {
    const std::string& url = Server().url();
    engine::RuntimeOptions o;
    o.console = false;
    o.dataDir = std::filesystem::temp_directory_path() / ("vesko-bench-net-" + std::to_string(getpid()));
    engine::Runtime rt(o);
    auto& system = rt.Singleton<engine::WebRequestSystem>();
    long frames = 0;
    for (auto _ : state) {
        std::vector<std::shared_ptr<engine::WebRequest>> requests;
        requests.reserve(kRequests);
        for (int i = 0; i < kRequests; ++i)
            requests.push_back(engine::WebRequest::Get(url)->SendWebRequest());
        // Each Step moves the transfers on; the loop ends when nothing is in flight, and only then
        // are the results checked.
        while (system.inFlight() > 0) {
            rt.Step(1e-4);
            ++frames;
        }
        for (auto& r : requests)
            if (r->result() != engine::WebRequest::Result::Success) state.SkipWithError(r->error().c_str());
    }
    state.SetItemsProcessed(state.iterations() * kRequests);
    // Averaged per iteration: 3000 frames over 10 iterations are reported as 300.
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames) / state.iterations());
}

// libcurl's write callback. The data has no terminating null, so the length is passed on, and
// returning anything but the full byte count would abort the transfer.
size_t Collect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// The handles fed in as transfers finish, never more than the connection limit at
// once, the way the engine feeds them.
void BM_CurlMultiAlone(benchmark::State& state) {
    const std::string& url = Server().url();
    // Kept across iterations so that its connection cache survives from one batch to the next.
    CURLM* multi = curl_multi_init();
    curl_multi_setopt(multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, engine::WebRequestSystem::kMaxConnections);
    for (auto _ : state) {
        // Sized up front because each handle keeps a pointer to its own string, which a growing
        // vector would move.
        std::vector<std::string> bodies(kRequests);
        int next = 0, done = 0;
        auto add = [&] {
            CURL* e = curl_easy_init();
            curl_easy_setopt(e, CURLOPT_URL, url.c_str());
            curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Collect);
            curl_easy_setopt(e, CURLOPT_WRITEDATA, &bodies[next]);
            curl_multi_add_handle(multi, e);
            ++next;
        };
        while (next < kRequests && next < engine::WebRequestSystem::kMaxConnections) add();
        while (done < kRequests) {
            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* m = curl_multi_info_read(multi, &left)) {
                if (m->msg != CURLMSG_DONE) continue;
                if (m->data.result != CURLE_OK) state.SkipWithError(curl_easy_strerror(m->data.result));
                // Copied out first, since removing the handle invalidates the message m points to.
                CURL* e = m->easy_handle;
                curl_multi_remove_handle(multi, e);
                curl_easy_cleanup(e);
                ++done;
                if (next < kRequests) add();
            }
            // Sleeps until a socket is ready, for at most 100 ms, instead of spinning on
            // curl_multi_perform.
            if (done < kRequests) curl_multi_poll(multi, nullptr, 0, 100, nullptr);
        }
    }
    curl_multi_cleanup(multi);
    state.SetItemsProcessed(state.iterations() * kRequests);
}

}  // namespace

// Wall-clock time, because much of the work happens on server threads or in waiting, which the
// main thread's CPU time leaves out.
BENCHMARK(BM_WebRequestsThroughFrameLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CurlMultiAlone)->Unit(benchmark::kMillisecond)->UseRealTime();
