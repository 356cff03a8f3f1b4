#pragma once
// A vesko-server process for a test: started on a free loopback port with the given
// database and data root, ready once /healthz answers, stopped with SIGTERM. Its standard
// output and error (the access log and service messages) are kept in a file.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vesko::test {

class ServerProcess {
public:
    struct Options {
        std::string db;                  // empty: the server's default SQLite file in the data root
        std::filesystem::path dataRoot;  // empty: a temporary folder, removed with this object
        std::filesystem::path config;    // empty: no settings file
        std::vector<std::string> extraArgs;
    };

    // Throws std::runtime_error with the server's output when it does not come up within a few seconds.
    explicit ServerProcess(Options options = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:PORT/" and the same + "cdn/": what FrameworkConfig.BaseUrl and DataUrl take.
    std::string BaseUrl() const;
    std::string DataUrl() const { return BaseUrl() + "cdn/"; }
    const std::filesystem::path& dataRoot() const { return dataRoot_; }
    // Sends SIGTERM and waits; returns the exit status (-1 when it died of a signal). Idempotent.
    int Stop();
    // Kills it with SIGKILL, as a crash would, and waits. Idempotent.
    void Kill();
    bool Running() const { return pid_ > 0; }
    // Everything the process has written so far.
    std::string Output() const;
    // The path of the built vesko-server executable.
    static std::filesystem::path Executable();

private:
    pid_t pid_ = -1;
    int port_ = 0;
    int status_ = -1;
    std::filesystem::path dataRoot_;
    std::filesystem::path scratch_;  // output file folder, always ours
    bool ownDataRoot_ = false;
};

}  // namespace vesko::test
