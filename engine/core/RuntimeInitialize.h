#pragma once
// Functions that run each time a runtime starts (the process starting), registered
// from static initialisers of the code that needs them:
//   VESKO_RUNTIME_INITIALIZE(engine::RuntimeInitializeLoadType::BeforeSplashScreen, &Skip);

#include "engine/core/TypeInfo.h"

namespace engine {

enum class RuntimeInitializeLoadType { BeforeSplashScreen, BeforeSceneLoad };

class RuntimeInitialize {
public:
    using Fn = void (*)();
    static bool Register(RuntimeInitializeLoadType when, Fn fn);
    // Called by the runtime as it starts; what a function throws is logged.
    static void Run(RuntimeInitializeLoadType when);
};

}  // namespace engine

#define VESKO_RUNTIME_INITIALIZE(WHEN, FN)                          \
    static const bool VESKO_CONCAT(vesko_runtime_init_, __LINE__) = \
        ::engine::RuntimeInitialize::Register(WHEN, FN)
