/*
 * Builds the runtime that physics tests run in and the objects they place in it. The constructor
 * writes a settings file, starts the runtime with it and points the static journal of TriggerLog
 * at the fixture's own list; the destructor undoes this. Object() creates and places a game
 * object, and the other builders add colliders or a body to it.
 */
#include "PhysicsFixture.h"
#include "TestFiles.h"

#include <unistd.h>
#include <atomic>
#include <fstream>

#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PlaneCollider.h"

namespace physicstest {

using namespace engine;

// Shared by all TriggerLog components, so reports from different objects form one sequence; null
// while no fixture exists, and Note() then writes nothing.
std::vector<std::string>* TriggerLog::journal = nullptr;
VESKO_REGISTER(TriggerLog);

void TriggerLog::Note(const char* what, Collider* other) {
    if (journal) journal->push_back(gameObject()->name + "." + what + "(" + other->gameObject()->name + ")");
}

using vesko::test::TempDir;

PhysicsTest::PhysicsTest() {
    resources = TempDir("vesko-physics-res");
    // Has to be written before the runtime is created, which is given this directory for its
    // resources.
    std::ofstream(resources / "ProjectSettings.json") << R"({
        "layers": {"6": "Ground", "7": "Collectible", "8": "Falling", "9": "Player"},
        "ignoreCollisions": [["Falling", "Ground"]]})";
    RuntimeOptions o;
    o.console = false;
    o.dataDir = TempDir("vesko-physics-data");
    o.resourcesDir = resources;
    rt = std::make_unique<Runtime>(o);
    TriggerLog::journal = &journal;
}

PhysicsTest::~PhysicsTest() {
    // The runtime goes first, so its components are gone before the journal is detached and the
    // resource directory is deleted.
    rt.reset();
    TriggerLog::journal = nullptr;
    std::filesystem::remove_all(resources);
}

void PhysicsTest::Steps(int n) {
    for (int i = 0; i < n; ++i) rt->Step(kDt);
}

GameObject* PhysicsTest::Object(const std::string& name, Vector3 position, int layer) {
    GameObject* go = GameObject::Create(name);
    go->SetLayer(layer);
    // Placed before the builders add a collider, so the collider starts out in its final position.
    go->transform()->SetPosition(position);
    return go;
}

BoxCollider* PhysicsTest::StaticBox(const std::string& name, Vector3 position, Vector3 size, int layer,
                                    bool trigger) {
    auto* box = Object(name, position, layer)->AddComponent<BoxCollider>();
    box->SetSize(size);
    box->SetIsTrigger(trigger);
    return box;
}

Rigidbody* PhysicsTest::DynamicBox(const std::string& name, Vector3 position, int layer) {
    GameObject* go = Object(name, position, layer);
    go->AddComponent<BoxCollider>();
    return go->AddComponent<Rigidbody>();
}

GameObject* PhysicsTest::GroundPlane() {
    GameObject* go = Object("ground", {0, 0, 0}, kGround);
    go->AddComponent<PlaneCollider>();
    return go;
}

}  // namespace physicstest
