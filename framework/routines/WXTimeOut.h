#pragma once
// A time-out guard for a running routine, for hosts whose routines can stall (the
// WeChat mini-game host). This platform's routines cannot stall, so it guards nothing:
// TimeOut starts no guard and returns no handle, CancelTimeOut has nothing to cancel, and
// the table of guards stays empty. A host that needs a guard defines both operations.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Routine.h"

namespace VeskoFramework {

class WXTimeOut {
public:
    WXTimeOut() = delete;

    // Guard of `routine` that would call `callback` with a message after `time` seconds.
    static engine::Coroutine TimeOut(float time, const engine::Coroutine& routine,
                                     std::function<void(std::string)> callback);
    static void CancelTimeOut(const engine::Coroutine& routine);

    // Routine to its guard; created empty with the process.
    using Table = std::map<std::shared_ptr<engine::RoutineState>, engine::Coroutine>;
    static const Table& Guards();
};

}  // namespace VeskoFramework
