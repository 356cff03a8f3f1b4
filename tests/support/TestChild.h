#pragma once
// Runs part of a test in a forked child process: for what must end a process part-way
// (a kill, an exit inside a write) or run under another user's rights.

#include <cstdio>
#include <functional>

namespace vesko::test {

// Runs `body` in a forked child and returns its exit status: body's result, 98 when it
// threw, 99 when the child did not exit (a signal), 90 when `unprivileged` was asked for
// and the child could not become the user "nobody". `unprivileged`: as "nobody" when the
// tests run as root, so that file permissions bind the child.
int InChild(const std::function<int()>& body, bool unprivileged = false);

// In a child: the process's files cannot grow any more from here on (writes past their end
// fail with EFBIG instead of raising SIGXFSZ), until AllowGrowth.
void RefuseGrowth();
void AllowGrowth();

}  // namespace vesko::test

// In a child's body: returns `code` from it, and says on stderr which check failed, when `ok`
// does not hold.
#define CHILD_CHECK(ok, code)                                            \
    do {                                                                 \
        if (!(ok)) {                                                     \
            std::fprintf(stderr, "line %d: %s failed\n", __LINE__, #ok); \
            return code;                                                 \
        }                                                                \
    } while (0)
