#pragma once
// Running a command line from a test, the way a person runs the project's binaries.

#include <string>

namespace vesko::test {

// Runs `command` through the shell and returns what it printed on standard output and
// standard error together. When `status` is given it receives the exit status, or -1 when
// the command could not run or did not exit normally.
std::string RunCommand(const std::string& command, int* status = nullptr);

}  // namespace vesko::test
