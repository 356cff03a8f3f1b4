/*
 * Runs routines on a single GCoroutineMono component, created with its GameObject in the
 * constructor. The component can disappear while this manager lives on, so each operation that
 * needs it fetches the pointer again and checks for null. Starting or delaying without a host logs
 * an error and returns an empty handle; stopping does nothing. Main-thread actions go to a
 * separate queue and do not depend on the host.
 */
#include "framework/routines/CoroutineManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "framework/routines/GCoroutineMono.h"
#include "framework/routines/MainThreadQueue.h"
#include "framework/utility/UtilityDebug.h"

namespace VeskoFramework {

namespace {
void LogHostGone(const char* operation) {
    Utility::Debug::LogErrorFM(std::string("CoroutineManager.") + operation +
                               ".fail the host GCoroutineMono no longer exists");
}
}  // namespace

CoroutineManager& CoroutineManager::Instance() {
    return engine::Runtime::Current().Singleton<CoroutineManager>();
}

// The queue is looked up once and kept, so ExecuteOnMainThread posts without asking for the
// current runtime again.
CoroutineManager::CoroutineManager() : queue_(MainThreadQueue::OfCurrentRuntime()) {
    Utility::Debug::LogFM("CoroutineManager init");
    engine::GameObject* host = engine::GameObject::Create("GCoroutineMono");
    _coroutineMono = host->AddComponent<GCoroutineMono>();
}

GCoroutineMono* CoroutineManager::GetRunObject() const {
    return _coroutineMono.get();
}

engine::Coroutine CoroutineManager::StartCoroutine(engine::Routine&& routine) {
    GCoroutineMono* host = _coroutineMono.get();
    if (!host) {
        LogHostGone("StartCoroutine");
        return {};
    }
    return host->StartCoroutine(std::move(routine));
}

engine::Coroutine CoroutineManager::StartCoroutine(engine::Routine& routine) {
    // std::move selects the rvalue overload; without it this method would call itself. The host
    // takes over the routine, and the caller's object is then marked with the handle so that
    // Stop(routine) can find it.
    engine::Coroutine started = StartCoroutine(std::move(routine));
    // A failed start leaves the routine unmarked.
    if (started) routine.MarkStarted(started);
    return started;
}

engine::Coroutine CoroutineManager::StartCoroutine(const std::string& methodName) {
    GCoroutineMono* host = _coroutineMono.get();
    if (!host) {
        LogHostGone("StartCoroutine");
        return {};
    }
    return host->StartCoroutine(methodName);
}

engine::Coroutine CoroutineManager::Delay(float time, std::function<void()> callback) {
    GCoroutineMono* host = _coroutineMono.get();
    if (!host) {
        LogHostGone("Delay");
        return {};
    }
    return host->Delay(time, std::move(callback));
}

void CoroutineManager::Stop(const engine::Coroutine& handle) {
    if (!handle) return;
    if (GCoroutineMono* host = _coroutineMono.get()) host->StopCoroutine(handle);
}

// Relies on the handle recorded by MarkStarted; a routine passed as an rvalue is not marked here,
// so stop that one through its returned handle.
void CoroutineManager::Stop(const engine::Routine& routine) {
    Stop(routine.started());
}

void CoroutineManager::ExecuteOnMainThread(std::function<void()> action) {
    queue_->Post(std::move(action));
}

}  // namespace VeskoFramework
