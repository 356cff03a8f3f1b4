#pragma once
// Waiting routines and delayed calls for plain services, run on the framework's
// persistent host "GCoroutineMono", and the hand-over of actions from other threads.

#include <functional>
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

    // Starts the routine on the host; an empty handle when the host is gone.
    engine::Coroutine StartCoroutine(engine::Routine routine);
    // Starts the host's routine method of that name.
    engine::Coroutine StartCoroutine(const std::string& methodName);
    // Calls `callback` once (when set) after `time` seconds of game time.
    engine::Coroutine Delay(float time, std::function<void()> callback);
    // Stops the routine; nothing for an empty handle, a finished routine or a missing host.
    void Stop(const engine::Coroutine& handle);

    // Posts `action` to run on the main thread in the host's next drain. Safe from any
    // thread: take the reference to the manager on the main thread and hand it over.
    void ExecuteOnMainThread(std::function<void()> action);

private:
    engine::Ref<GCoroutineMono> _coroutineMono;
    MainThreadQueue* queue_;
};

}  // namespace VeskoFramework
