#pragma once
// The framework's start-up object: its creation runs the framework bootstrap, and for
// the rest of the process it relays the engine's frame, physics, pause and quit
// callbacks to the subscribers of FrameworkEvent.

#include "engine/core/Behaviour.h"

namespace VeskoFramework {

class GameLoader : public engine::Behaviour {
    VESKO_TYPE(GameLoader, engine::Behaviour)
public:
    // Runs the bootstrap once and keeps the object across scene loads.
    void Awake() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnApplicationPause(bool pause) override;
    void OnApplicationQuit() override;

    bool isInit() const { return _isInit; }

private:
    bool _isInit = false;
};

}  // namespace VeskoFramework
