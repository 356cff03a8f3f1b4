#pragma once
// The framework's process-wide frame, physics, pause and quit events, which the
// GameLoader relays from the engine to services that have no component of their own.

#include "framework/bootstrap/MulticastDelegate.h"

namespace VeskoFramework {

class FrameworkEvent {
public:
    FrameworkEvent() = delete;

    // Once every frame.
    static MulticastDelegate<>& MonoUpdate();
    // Once every physics step.
    static MulticastDelegate<>& MonoFixedUpdate();
    // Once every frame, after all per-frame updates.
    static MulticastDelegate<>& MonoLateUpdate();
    // true when the application goes to the background, false when it comes back.
    static MulticastDelegate<bool>& MonoApplicationPause();
    // When the application quits.
    static MulticastDelegate<>& MonoApplicationQuit();
};

}  // namespace VeskoFramework
