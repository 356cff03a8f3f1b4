#pragma once
// Running a command line from a test, the way a person runs the project's binaries.

#include <string>

namespace vesko::test {

// Runs `command` through the shell and returns what it printed on standard output and
// standard error together. When `status` is given it receives the exit status, or -1 when
// the command could not run or did not exit normally.
std::string RunCommand(const std::string& command, int* status = nullptr);

// Runs `command` and kills it with SIGKILL, which leaves it no chance to tidy up, as soon as
// what it printed (standard output and standard error together) contains `marker`; also
// when `seconds` pass first. Returns what it printed up to then.
std::string RunUntilKilledAt(const std::string& command, const std::string& marker, double seconds = 60);

}  // namespace vesko::test
