/*
 * Forks and execs a server binary with its output redirected to a log file in a scratch folder,
 * then polls that log for the port and /healthz for readiness before the constructor returns. Stop
 * and Kill both reap the child and reset pid_, which is what marks the process as gone, so either
 * may follow the other. The log outlives the process and stays readable until the destructor
 * removes the scratch folder.
 */
#include "ServerProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <httplib.h>

#include "TestFiles.h"

namespace vesko::test {

std::filesystem::path ServerProcess::Executable() {
    return std::filesystem::path(VESKO_BINARY_DIR) / "bin" / "vesko-server";
}

ServerProcess::ServerProcess(Options options) {
    scratch_ = TempDir("vesko-server-run");
    dataRoot_ = options.dataRoot;
    if (dataRoot_.empty()) {
        dataRoot_ = scratch_ / "data";
        ownDataRoot_ = true;
    }
    std::vector<std::string> args{Executable().string(), "--listen", "127.0.0.1:0", "--data-root",
                                  dataRoot_.string()};
    if (!options.db.empty()) args.insert(args.end(), {"--db", options.db});
    if (!options.config.empty()) args.insert(args.end(), {"--config", options.config.string()});
    args.insert(args.end(), options.extraArgs.begin(), options.extraArgs.end());

    auto outFile = scratch_ / "output.log";
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        // The child writes straight to the file, so there is no pipe that could fill up and block
        // the server.
        int fd = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
            close(fd);
        }
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails; _exit keeps the child from running the test process's
        // exit handlers and flushing its copied buffers.
        _exit(127);
    }

    // The server picks its own port (port 0) and names it in its first line.
    static const std::regex listening(R"(listening on http://127\.0\.0\.1:(\d+)/)");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
        int st = 0;
        // A child that has already exited is reaped here, so pid_ must be cleared before throwing.
        if (waitpid(pid_, &st, WNOHANG) == pid_) {
            pid_ = -1;
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
            throw std::runtime_error("vesko-server exited at start-up with " + std::to_string(status_) +
                                     ":\n" + Output());
        }
        std::smatch m;
        std::string out = Output();
        // The pattern ends in a slash, so a port number only half written to the log does not
        // match yet.
        if (port_ == 0 && std::regex_search(out, m, listening)) port_ = std::stoi(m[1]);
        if (port_ != 0) {
            httplib::Client c("127.0.0.1", port_);
            c.set_connection_timeout(1);
            if (auto r = c.Get("/healthz"); r && r->status == 200) return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::string out = Output();
    // The destructor does not run for a constructor that throws, so the child has to be ended
    // here.
    Stop();
    throw std::runtime_error("vesko-server did not come up:\n" + out);
}

ServerProcess::~ServerProcess() {
    Stop();
    std::error_code ec;
    std::filesystem::remove_all(scratch_, ec);
}

std::string ServerProcess::BaseUrl() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

int ServerProcess::Stop() {
    if (pid_ <= 0) return status_;
    kill(pid_, SIGTERM);
    int st = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Zero means still running; after 20 seconds SIGKILL ends it, and the status becomes -1.
    while (waitpid(pid_, &st, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &st, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_ = -1;
    status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return status_;
}

void ServerProcess::Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    int st = 0;
    waitpid(pid_, &st, 0);
    pid_ = -1;
    status_ = -1;
}

std::string ServerProcess::Output() const {
    // Before the child has created the log this yields an empty string.
    std::ifstream in(scratch_ / "output.log", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace vesko::test
