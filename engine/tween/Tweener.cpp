/*
 * Hands From and SetRelative to an active core and warns when the core refuses, for instance once
 * started; on a null or killed tween both silently do nothing, and chaining goes on.
 */
#include "engine/tween/Tweener.h"

#include "engine/core/Runtime.h"

namespace engine {

namespace {
void WarnTooLate(const char* op) {
    if (Runtime* rt = Runtime::CurrentOrNull())
        rt->log().Warning(std::string("Tweener.") + op +
                          ": only before the tween starts (and not on a from-tween)");
}
}  // namespace

Tweener& Tweener::From(bool relative) {
    if (core_ && core_->active() && !core_->MakeFrom(relative)) WarnTooLate("From");
    return *this;
}

Tweener& Tweener::SetRelative(bool relative) {
    if (core_ && core_->active() && !core_->SetRelative(relative)) WarnTooLate("SetRelative");
    return *this;
}

}  // namespace engine
