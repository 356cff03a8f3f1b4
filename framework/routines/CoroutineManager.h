#pragma once
// Waiting routines and delayed calls for plain services, run on the framework's
// persistent host "GCoroutineMono", and the hand-over of actions from other threads.

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace VeskoFramework {

class GCoroutineMono;
class MainThreadQueue;

class CoroutineManager {
public:
    // Created on first use: logs "CoroutineManager init" and creates the host object.
    static CoroutineManager& Instance();
    CoroutineManager();

    // The host component; null once its object has been destroyed.
    GCoroutineMono* GetRunObject() const;

    // Starts the routine on the host; an empty handle, with an error logged, when the host
    // is gone or the routine is empty.
    engine::Coroutine StartCoroutine(engine::Routine&& routine);
    // The same for a routine the caller keeps: it can later be stopped with Stop(routine).
    engine::Coroutine StartCoroutine(engine::Routine& routine);
    // Starts the host's routine method of that name.
    engine::Coroutine StartCoroutine(const std::string& methodName);
    // Calls `callback` once (when set) after `time` seconds of game time.
    engine::Coroutine Delay(float time, std::function<void()> callback);
    // Stops the routine; nothing for an empty handle, a finished routine or a missing host.
    void Stop(const engine::Coroutine& handle);
    // Stops the routine that StartCoroutine(routine) started from this routine object;
    // nothing for a routine that was never started here, has ended, or a missing host.
    void Stop(const engine::Routine& routine);

    // Posts `action` to run on the main thread in the host's next drain. Safe from any
    // thread: take the reference to the manager on the main thread and hand it over.
    void ExecuteOnMainThread(std::function<void()> action);

private:
    engine::Ref<GCoroutineMono> _coroutineMono;
    // Taken on the main thread at construction, so posting never looks the queue up.
    std::shared_ptr<MainThreadQueue> queue_;
};

}  // namespace VeskoFramework
