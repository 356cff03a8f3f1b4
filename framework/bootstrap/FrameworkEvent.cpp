/*
 * Keeps the five event delegates in one record, held as a singleton of the current Runtime.
 * Subscribers and GameLoader reach the same delegate through these accessors.
 */
#include "framework/bootstrap/FrameworkEvent.h"

#include "engine/core/Runtime.h"

namespace VeskoFramework {
namespace {
struct Events {
    MulticastDelegate<> update;
    MulticastDelegate<> fixedUpdate;
    MulticastDelegate<> lateUpdate;
    MulticastDelegate<bool> pause;
    MulticastDelegate<> quit;
};
// Returned by reference on purpose: MulticastDelegate can be copied, and a handler added to a copy
// would not run when GameLoader invokes the original.
Events& E() {
    return engine::Runtime::Current().Singleton<Events>();
}
}  // namespace

MulticastDelegate<>& FrameworkEvent::MonoUpdate() {
    return E().update;
}
MulticastDelegate<>& FrameworkEvent::MonoFixedUpdate() {
    return E().fixedUpdate;
}
MulticastDelegate<>& FrameworkEvent::MonoLateUpdate() {
    return E().lateUpdate;
}
MulticastDelegate<bool>& FrameworkEvent::MonoApplicationPause() {
    return E().pause;
}
MulticastDelegate<>& FrameworkEvent::MonoApplicationQuit() {
    return E().quit;
}

}  // namespace VeskoFramework
