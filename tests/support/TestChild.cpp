/*
 * Forks so that a test body can crash, exit or give up rights without touching the test process.
 */
#include "TestChild.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <exception>

namespace vesko::test {

int InChild(const std::function<int()>& body, bool unprivileged) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The group goes first: once the user is changed, the right to change the group is gone.
        if (unprivileged && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(90);
        int status = 98;
        try {
            status = body();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "escaped: %s\n", e.what());
        }
        ::_exit(status);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

void RefuseGrowth() {
    ::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit drops to 0; the untouched hard limit lets AllowGrowth raise it again.
    const rlimit none{0, RLIM_INFINITY};
    ::setrlimit(RLIMIT_FSIZE, &none);
}

void AllowGrowth() {
    const rlimit any{RLIM_INFINITY, RLIM_INFINITY};
    ::setrlimit(RLIMIT_FSIZE, &any);
}

}  // namespace vesko::test
