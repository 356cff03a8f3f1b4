#pragma once
// Shared pieces of the physics tests: a runtime whose project settings name the game's
// layers (Falling ignores Ground), builders for bodies and zones, and a component that
// writes down the trigger reports its object hears.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"

namespace physicstest {

inline constexpr int kGround = 6, kCollectible = 7, kFalling = 8, kPlayer = 9;
inline constexpr float kDt = 0.02f;  // the default fixed step; one frame runs one step

// Appends "<object>.<Enter|Stay|Exit>(<other collider's object>)" to a shared journal.
class TriggerLog : public engine::Behaviour {
    VESKO_TYPE(TriggerLog, engine::Behaviour)
public:
    static std::vector<std::string>* journal;
    bool logStays = false;
    void OnTriggerEnter(engine::Collider* other) override { Note("Enter", other); }
    void OnTriggerStay(engine::Collider* other) override {
        ++stays;
        if (logStays) Note("Stay", other);
    }
    void OnTriggerExit(engine::Collider* other) override { Note("Exit", other); }
    int stays = 0;

private:
    void Note(const char* what, engine::Collider* other);
};

class PhysicsTest : public ::testing::Test {
protected:
    PhysicsTest();
    ~PhysicsTest() override;

    // Runs frames of one fixed step each.
    void Steps(int n);
    void Seconds(float s) { Steps(static_cast<int>(s / kDt + 0.5f)); }

    engine::GameObject* Object(const std::string& name, engine::Vector3 position, int layer = 0);
    // A static box; a trigger when asked.
    engine::BoxCollider* StaticBox(const std::string& name, engine::Vector3 position, engine::Vector3 size,
                                   int layer = 0, bool trigger = false);
    // A unit box under a dynamic rigid body.
    engine::Rigidbody* DynamicBox(const std::string& name, engine::Vector3 position, int layer = 0);
    // A static ground plane at height 0 on the Ground layer.
    engine::GameObject* GroundPlane();

    std::vector<std::string> journal;
    std::filesystem::path resources;
    std::unique_ptr<engine::Runtime> rt;
};

}  // namespace physicstest
