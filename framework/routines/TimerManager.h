#pragma once
// Creates repeating timers (TimerObject components) on a scene object, by default on
// the framework's persistent routine host.

#include <any>

#include "engine/core/Ref.h"
#include "framework/routines/TimerObject.h"

namespace engine {
class GameObject;
}

namespace VeskoFramework {

class TimerManager {
public:
    // Created on first use; logs "TimerManager.init".
    static TimerManager& Instance();
    TimerManager();

    // A running timer on `runObject` (null: the host "GCoroutineMono") whose first firing
    // comes after `duration` seconds. Null, after the log line
    // "TimerManager.Create.fail runObject not exit", when there is no object to put it on.
    engine::Ref<TimerObject> Start(TimerObject::Callback callback, float duration,
                                   engine::GameObject* runObject, std::any custom = {});
    // The same, but the timer fires once before the call returns, with TriggerCount 1.
    engine::Ref<TimerObject> ImmediateStart(TimerObject::Callback callback, float duration,
                                            engine::GameObject* runObject, std::any custom = {});

private:
    engine::Ref<TimerObject> Create(TimerObject::Callback callback, float duration,
                                    engine::GameObject* runObject, std::any custom, bool immediate);
};

}  // namespace VeskoFramework
