/*
 * Implements the inert guard: callbacks are discarded uncalled, and the empty table is a singleton
 * of the current runtime.
 */
#include "framework/routines/WXTimeOut.h"

#include "engine/core/Runtime.h"

namespace VeskoFramework {

engine::Coroutine WXTimeOut::TimeOut(float, const engine::Coroutine&, std::function<void(std::string)>) {
    return {};
}

void WXTimeOut::CancelTimeOut(const engine::Coroutine&) {}

const WXTimeOut::Table& WXTimeOut::Guards() {
    return engine::Runtime::Current().Singleton<Table>();
}

}  // namespace VeskoFramework
