/*
 * Keeps a process-wide table of start-up functions and runs those of one phase in the order they
 * were registered.
 */
#include "engine/core/RuntimeInitialize.h"

#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/core/Guard.h"
#include "engine/core/Runtime.h"

namespace engine {

namespace {
// Filled before main by static registrations, read-only afterwards.
struct Table {
    std::mutex mutex;
    std::vector<std::pair<RuntimeInitializeLoadType, RuntimeInitialize::Fn>> fns;
};
Table& T() {
    // Built on first call, so registrations from other files' static initialisers find it ready.
    static Table t;
    return t;
}
}  // namespace

bool RuntimeInitialize::Register(RuntimeInitializeLoadType when, Fn fn) {
    std::lock_guard lock(T().mutex);
    T().fns.emplace_back(when, fn);
    return true;
}

void RuntimeInitialize::Run(RuntimeInitializeLoadType when) {
    std::vector<Fn> due;
    {
        // The copy lets functions run unlocked, so one may itself call Register.
        std::lock_guard lock(T().mutex);
        for (auto& [w, fn] : T().fns)
            if (w == when) due.push_back(fn);
    }
    for (Fn fn : due) Guard("a start-up function", fn);
}

}  // namespace engine
