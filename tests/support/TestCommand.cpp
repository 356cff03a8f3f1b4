/*
 * Runs a shell command through a pipe, reading to end of file before pclose collects the exit
 * status.
 */
#include "TestCommand.h"

#include <sys/wait.h>

#include <array>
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
    // If a signal kills the shell itself, WIFEXITED is false and -1 stays.
    if (status && raw != -1 && WIFEXITED(raw)) *status = WEXITSTATUS(raw);
    return out;
}

}  // namespace vesko::test
