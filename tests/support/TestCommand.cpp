/*
 * Runs shell command lines and collects both output streams as one string, either to the end of
 * the command or until a marker shows up in the output.
 */
#include "TestCommand.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>

namespace vesko::test {

std::string RunCommand(const std::string& command, int* status) {
    std::string out;
    if (status) *status = -1;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return out;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
    const int raw = pclose(pipe);
    // A command ended by a signal leaves the -1 set at the start.
    if (status && raw != -1 && WIFEXITED(raw)) *status = WEXITSTATUS(raw);
    return out;
}

std::string RunUntilKilledAt(const std::string& command, const std::string& marker, double seconds) {
    std::string out;
    int fds[2];
    if (pipe(fds) != 0) return out;
    const std::string line = "exec " + command;  // the shell becomes the command: the kill reaches it
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return out;
    }
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        close(fds[0]);
        close(fds[1]);
        execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // With the parent's copy of the write end closed, read reports the end of the output once the
    // command has exited.
    close(fds[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::array<char, 4096> buffer;
    // The whole text is searched each time, so a marker split across two reads is still found.
    while (out.find(marker) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        const ssize_t n = read(fds[0], buffer.data(), buffer.size());
        if (n <= 0) break;
        out.append(buffer.data(), static_cast<size_t>(n));
    }
    // A command that has already exited stays a zombie until waitpid, so its pid cannot belong to
    // another process yet.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(fds[0]);
    return out;
}

}  // namespace vesko::test
