#pragma once
// The framework's persistent routine host, on the scene object "GCoroutineMono": plain
// services run their waiting routines and delayed calls here, and it runs the actions
// other threads post for the main thread.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Routine.h"

namespace VeskoFramework {

class MainThreadQueue;

class GCoroutineMono : public engine::Behaviour {
    VESKO_TYPE(GCoroutineMono, engine::Behaviour)
public:
    // A routine method started by name: builds the routine to run.
    using RoutineMethod = std::function<engine::Routine()>;

    void Awake() override;
    void Update() override;

    using engine::Behaviour::StartCoroutine;
    // Starts the routine method registered under that name; an unknown name is logged
    // as an error and gives an empty handle.
    engine::Coroutine StartCoroutine(const std::string& methodName);
    // Makes a routine method startable by name (a later one replaces an earlier one).
    void AddRoutineMethod(const std::string& methodName, RoutineMethod method);

    // Waits `time` seconds of game time, then calls `callback` once when it is set.
    engine::Coroutine Delay(float time, std::function<void()> callback);
    // Posts to the main-thread queue (MainThreadQueue::Current); safe from any thread.
    static void ExecuteOnMainThread(std::function<void()> action);

    // The routine Delay starts.
    static engine::Routine DeleyIEnumerator(float time, std::function<void()> callback);

private:
    std::map<std::string, RoutineMethod> routineMethods_;
    std::shared_ptr<MainThreadQueue> queue_;  // this runtime's, taken on the main thread
};

}  // namespace VeskoFramework
