// One large answer through the framework's HTTP client, from the request to its success
// callback over the frame loop, with a sink that keeps every log line as a file sink
// would: what the answer costs the frames that log it.

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/core/Runtime.h"
#include "framework/http/HttpManager.h"

namespace {

// Serves one body of a chosen size at /big from its own thread, on a loopback port the system
// picks. The request handler captures this and reads body_, so the object has to stay in place
// while the server runs.
class BigAnswerServer {
public:
    explicit BigAnswerServer(std::size_t bytes) : body_(bytes, 'x') {
        server_.Get("/big", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(body_, "application/octet-stream");
        });
        // Binding comes before the thread starts, so the port is known and url_ is complete before
        // anyone can ask for it.
        const int port = server_.bind_to_any_port("127.0.0.1");
        url_ = "http://127.0.0.1:" + std::to_string(port) + "/big";
        // listen_after_bind blocks until stop(), hence the thread. The wait below keeps the
        // constructor from returning before the server runs.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~BigAnswerServer() {
        // stop() has to come first: it makes listen_after_bind return, and without it join() would
        // wait forever.
        server_.stop();
        thread_.join();
    }
    const std::string& url() const { return url_; }

private:
    std::string body_;
    httplib::Server server_;
    std::thread thread_;
    std::string url_;
};

void BM_HttpManagerLargeAnswer(benchmark::State& state) {
    // The argument is in MiB: 60 << 20 is 62,914,560 bytes.
    const auto bytes = static_cast<std::size_t>(state.range(0)) << 20;
    BigAnswerServer server(bytes);
    engine::RuntimeOptions options;
    options.console = false;
    options.dataDir = std::filesystem::temp_directory_path() / "vesko-bench-http";
    engine::Runtime rt(options);
    std::size_t logged = 0;
    rt.log().AddSink([&](const engine::LogEntry& e) { logged += e.message.size(); });
    double slowestFrame = 0;
    for (auto _ : state) {
        std::size_t received = 0;
        // received stays 0 until the success callback sets it, which is what ends the frame loop
        // below. The callback writes to a local of this iteration.
        VeskoFramework::HttpManager::Instance().Get(
            server.url(), [&](const std::string& text) { received = text.size(); }, nullptr);
        while (received == 0) {
            const auto start = std::chrono::steady_clock::now();
            rt.Step(1.0 / 60);
            // The maximum runs over the frames of all iterations, not of one answer.
            slowestFrame =
                std::max(slowestFrame,
                         std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        if (received != bytes) state.SkipWithError("the answer arrived short");
    }
    state.counters["logged_bytes_per_answer"] =
        static_cast<double>(logged) / static_cast<double>(state.iterations());
    state.counters["slowest_frame_ms"] = slowestFrame * 1000;
}
BENCHMARK(BM_HttpManagerLargeAnswer)->Arg(1)->Arg(60)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
