/*
 * Starts routines directly, by registered name or after a delay, and runs actions posted from
 * other threads once per frame. Awake takes the current runtime's queue, and Update then drains
 * that same queue on each call. A posted action goes the other way, through the static
 * ExecuteOnMainThread, which looks the queue up afresh and drops the action when there is none.
 */
#include "framework/routines/GCoroutineMono.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Runtime.h"
#include "framework/routines/MainThreadQueue.h"
#include "framework/utility/UtilityDebug.h"

namespace VeskoFramework {

VESKO_REGISTER(GCoroutineMono);

void GCoroutineMono::Awake() {
    // Routines on the host must not end when a scene changes.
    engine::DontDestroyOnLoad(gameObject());
    queue_ = MainThreadQueue::OfCurrentRuntime();
}

void GCoroutineMono::Update() {
    if (queue_) queue_->Drain();
}

engine::Coroutine GCoroutineMono::StartCoroutine(const std::string& methodName) {
    auto it = routineMethods_.find(methodName);
    // A name registered with an empty function counts as unknown, because calling it below would
    // throw.
    if (it == routineMethods_.end() || !it->second) {
        Utility::Debug::LogErrorFM(
            "Coroutine '" + methodName +
            "' couldn't be started: GCoroutineMono has no routine method of that name");
        return {};
    }
    return StartCoroutine(it->second());
}

void GCoroutineMono::AddRoutineMethod(const std::string& methodName, RoutineMethod method) {
    routineMethods_[methodName] = std::move(method);
}

engine::Coroutine GCoroutineMono::Delay(float time, std::function<void()> callback) {
    return StartCoroutine(DeleyIEnumerator(time, std::move(callback)));
}

void GCoroutineMono::ExecuteOnMainThread(std::function<void()> action) {
    if (auto queue = MainThreadQueue::Current()) queue->Post(std::move(action));
}

// The parameters are taken by value so that the suspended routine owns the callback during the
// wait.
engine::Routine GCoroutineMono::DeleyIEnumerator(float time, std::function<void()> callback) {
    co_await engine::WaitForSeconds(time);
    if (callback) callback();
}

}  // namespace VeskoFramework
