#pragma once
// Shared pieces of the engine core tests: a runtime with a private data folder and a
// behaviour that records its callbacks.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "TestRuntime.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

namespace enginetest {

using vesko::test::TempDir;

using vesko::test::QuietOptions;

// Appends "<object>.<callback>" to a journal shared by all recorders of a test.
class Recorder : public engine::Behaviour {
    VESKO_TYPE(Recorder, engine::Behaviour)
public:
    static std::vector<std::string>* journal;
    bool throwInUpdate = false;
    int updates = 0;

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override;
    void LateUpdate() override { Note("LateUpdate"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationPause(bool p) override { Note(p ? "Pause(true)" : "Pause(false)"); }
    void OnApplicationQuit() override { Note("Quit"); }

private:
    void Note(const std::string& what);
};

// Fails the test with the journal when it does not hold exactly `expected`.
std::vector<std::string> Without(const std::vector<std::string>& journal, const std::string& fragment);

// The value of this file's own singleton block "First" in rt (a type of the same name as
// RuntimeTest's, in another unnamed namespace): stores `set` when it is not negative.
int OtherFileFirst(engine::Runtime& rt, int set = -1);

}  // namespace enginetest
