/*
 * Recorder's callbacks go through Note into one shared journal, and Without returns a filtered
 * copy of such a list.
 */
#include "TestSupport.h"

#include "TestFiles.h"
#include "engine/core/Reflect.h"

namespace enginetest {

// Not owned: the vector must outlive its use here, and null turns recording off.
std::vector<std::string>* Recorder::journal = nullptr;

VESKO_REGISTER(Recorder);

void Recorder::Update() {
    ++updates;
    Note("Update");
    // Thrown last, so the failing call is already counted and journaled.
    if (throwInUpdate) throw std::runtime_error("boom in Update");
}

void Recorder::Note(const std::string& what) {
    if (journal) journal->push_back(gameObject()->name + "." + what);
}

std::vector<std::string> Without(const std::vector<std::string>& journal, const std::string& fragment) {
    std::vector<std::string> out;
    // Matches anywhere in an entry: "Update" also drops "LateUpdate" and "FixedUpdate".
    for (auto& j : journal)
        if (j.find(fragment) == std::string::npos) out.push_back(j);
    return out;
}

}  // namespace enginetest

// Outside enginetest, so that it has the same name as RuntimeTest's block.
namespace {
struct First {
    int value = 0;
};
}  // namespace

int enginetest::OtherFileFirst(engine::Runtime& rt, int set) {
    if (set >= 0) rt.Singleton<First>().value = set;
    return rt.Singleton<First>().value;
}
