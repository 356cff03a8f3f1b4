#pragma once
// Runs part of a test in a forked child process: for what must end a process part-way
// (a kill, an exit inside a write) or run under another user's rights.

#include <functional>

namespace vesko::test {

// Runs `body` in a forked child and returns its exit status: body's result, 98 when it
// threw, 99 when the child did not exit (a signal), 90 when `unprivileged` was asked for
// and the child could not become the user "nobody". `unprivileged`: as "nobody" when the
// tests run as root, so that file permissions bind the child.
int InChild(const std::function<int()>& body, bool unprivileged = false);

}  // namespace vesko::test
