/*
 * Builds a repeating timer by adding a TimerObject component to the given object or to the routine
 * host and filling in its private fields. Both public starts go through Create and differ in
 * whether the timer fires before the handle is returned; later firings come from the component's
 * own Update.
 */
#include "framework/routines/TimerManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "framework/routines/CoroutineManager.h"
#include "framework/routines/GCoroutineMono.h"
#include "framework/utility/UtilityDebug.h"

namespace VeskoFramework {

TimerManager& TimerManager::Instance() {
    return engine::Runtime::Current().Singleton<TimerManager>();
}

TimerManager::TimerManager() {
    Utility::Debug::LogFM("TimerManager.init");
}

engine::Ref<TimerObject> TimerManager::Start(TimerObject::Callback callback, float duration,
                                             engine::GameObject* runObject, std::any custom) {
    return Create(std::move(callback), duration, runObject, std::move(custom), false);
}

engine::Ref<TimerObject> TimerManager::ImmediateStart(TimerObject::Callback callback, float duration,
                                                      engine::GameObject* runObject, std::any custom) {
    return Create(std::move(callback), duration, runObject, std::move(custom), true);
}

engine::Ref<TimerObject> TimerManager::Create(TimerObject::Callback callback, float duration,
                                              engine::GameObject* runObject, std::any custom,
                                              bool immediate) {
    // The host itself can be gone, so the object is tested again after this fallback.
    if (!runObject) {
        if (GCoroutineMono* host = CoroutineManager::Instance().GetRunObject())
            runObject = host->gameObject();
    }
    if (!runObject) {
        Utility::Debug::LogFM("TimerManager.Create.fail runObject not exit");
        return {};
    }
    TimerObject* timer = runObject->AddComponent<TimerObject>();
    timer->Custom = std::move(custom);
    timer->_duration = duration;
    timer->_callback = std::move(callback);
    timer->_running = true;
    timer->_curTime = 0;
    // The handle is made before firing because the callback receives the timer and may kill it.
    engine::Ref<TimerObject> handle(timer);
    if (immediate) {
        // Set before Fire so the callback sees 1; elapsed time stays 0, so the next firing is a
        // full period away.
        timer->_triggerCount = 1;
        timer->Fire();
    }
    return handle;
}

}  // namespace VeskoFramework
