/*
 * Calls DontDestroyOnLoad on its own object as soon as the component wakes.
 */
#include "framework/ui/GantPoolManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"

namespace VeskoFramework {

VESKO_REGISTER(GantPoolManager);

void GantPoolManager::Awake() {
    engine::DontDestroyOnLoad(gameObject());
}

}  // namespace VeskoFramework
