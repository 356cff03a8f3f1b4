#include "framework/RegisterTypes.h"

#include "engine/RegisterTypes.h"
#include "engine/core/TypeInfo.h"
#include "framework/audio/AudioManager.h"
#include "framework/bootstrap/GameLoader.h"
#include "framework/routines/GCoroutineMono.h"
#include "framework/routines/TimerObject.h"

namespace VeskoFramework {

void RegisterTypes() {
    engine::RegisterTypes();
    // Once per process: the registry keeps them for its life.
    static const bool registered = [] {
        engine::TypeRegistry::Register(GCoroutineMono::StaticType());
        engine::TypeRegistry::Register(GameLoader::StaticType());
        engine::TypeRegistry::Register(TimerObject::StaticType());
        engine::TypeRegistry::Register(AudioManager::StaticType());
        return true;
    }();
    (void)registered;
}

}  // namespace VeskoFramework
