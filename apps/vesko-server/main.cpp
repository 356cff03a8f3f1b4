// vesko-server: the stand-in for the studio's servers (SDK HTTP API, data server files,
// BI tracking endpoint) as one small service.

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "server/ApiServer.h"
#include "server/PgStore.h"
#include "server/ServerSettings.h"
#include "server/Store.h"

namespace {

// Turns the command line into settings, opens the store and runs the API server until a signal
// stops it. Options are only collected at first, so that they can be laid over the settings file
// later. Signals are blocked before the server is built, then a waiting thread turns the first
// stop signal into a Stop call while the main thread sits in Run. The exit code is 0 after a
// normal stop or --help, 1 for an exception during setup or running, and 2 for a bad command line.
const char* kUsage = R"(usage: vesko-server [options]

Serves the SDK HTTP API at the root of its address, the data server's files below
/cdn/, the BI tracking endpoint below /v1/track/<app id>, and GET /healthz.

options:
  --listen HOST:PORT   address to listen on (default 127.0.0.1:8600; port 0 picks a free one)
  --db URL             sqlite:FILE or postgresql://USER@HOST:PORT/DB
                       (default sqlite:<data root>/vesko-server.sqlite)
  --data-root DIR      data folder: database, game configuration, key file
                       (default $XDG_DATA_HOME/vesko-server)
  --config FILE        settings file (JSON); the options above override it
  --help               this text

The game configuration sent at login is <data root>/game-config.json (written with the
shipped defaults on first start); edits are picked up without a restart.
SIGTERM or SIGINT stops the server after the requests in progress have been answered.
)";

std::filesystem::path ExecutableDir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // If the link can't be read, the working directory stands in, so a failure here doesn't end
    // the start.
    return ec ? std::filesystem::current_path() : exe.parent_path();
}

}  // namespace

int main(int argc, char** argv) {
    using vesko::server::ServerSettings;
    std::string listen, db, dataRoot, config;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Captures i by reference and moves it on to the value: with --db at index 1, i becomes 2
        // and the loop goes on at 3. The next argument is taken as it is, even if it starts with
        // dashes.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "vesko-server: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            out = argv[++i];
        };
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--listen")
            value(listen);
        else if (a == "--db")
            value(db);
        else if (a == "--data-root")
            value(dataRoot);
        else if (a == "--config")
            value(config);
        else {
            std::fprintf(stderr, "vesko-server: unknown option %s (see --help)\n", a.c_str());
            return 2;
        }
    }

    // Every thread started from here on inherits the blocked signals; one thread waits for them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Without this, writing to a connection the peer has closed could kill the whole process; now
    // the write fails with EPIPE.
    signal(SIGPIPE, SIG_IGN);
    // Every open connection holds a descriptor: allow as many as the system lets this process have.
    rlimit nofile{};
    if (getrlimit(RLIMIT_NOFILE, &nofile) == 0 && nofile.rlim_cur < nofile.rlim_max) {
        nofile.rlim_cur = nofile.rlim_max;
        // The result is ignored: if raising fails, the server runs on with the old limit.
        setrlimit(RLIMIT_NOFILE, &nofile);
    }

    try {
        ServerSettings settings;
        if (!config.empty()) settings.LoadFile(config);
        if (!listen.empty()) settings.SetListen(listen);
        if (!db.empty()) settings.db = db;
        if (!dataRoot.empty()) settings.dataRoot = dataRoot;
        // Must follow the overrides above, so that it works on the final values. An option given
        // as an empty string counts as not given.
        settings.Resolve(ExecutableDir());
        std::filesystem::create_directories(settings.dataRoot);

        auto store = vesko::server::Store::Open(settings.db, settings.dbConnections);
        // The text and the host are copied out now because the next lines move both store and
        // settings into the server.
        std::string described = store->Describe();
        std::string host = settings.listenHost;
        vesko::server::ApiServer server(std::move(settings), std::move(store));
        int port = server.Bind();
        // A colon in the host means an IPv6 address, which a URL needs in brackets: ::1 is shown
        // as [::1].
        std::string shown = host.find(':') != std::string::npos ? "[" + host + "]" : host;
        std::fprintf(stderr, "vesko-server listening on http://%s:%d/ (store %s)\n", shown.c_str(), port,
                     described.c_str());
        std::fflush(stderr);

        std::thread waiter([&] {
            int sig = 0;
            sigwait(&stopSignals, &sig);
            std::fprintf(stderr, "vesko-server: %s, stopping\n", strsignal(sig));
            server.Stop();
        });
        waiter.detach();
        server.Run();
        std::fprintf(stderr, "vesko-server stopped\n");
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vesko-server: %s\n", e.what());
        return 1;
    }
}
