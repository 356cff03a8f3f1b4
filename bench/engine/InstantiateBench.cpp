// Copying a 50-object template (1 root, 7 branches of 6 leaves plus the branch) with
// reflected fields and references on every object, as spawning does in play.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "engine/core/ActionEvent.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/JsonUtility.h"
#include "engine/core/Reflect.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneSerializer.h"
#include "engine/core/World.h"

namespace {

// Measures copying a ready template, building the same objects from their JSON form, and a JSON
// round trip of a small record. BenchPart is the component placed on each object, and its
// reflected fields cover numbers, text, a list, references and an event. Part writes one object as
// JSON and FiftyObjects nests those into the tree that the first two benchmarks share. Setup and
// teardown are kept out of the measured time.
class BenchPart : public engine::Behaviour {
    VESKO_TYPE(BenchPart, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<BenchPart>& t) {
        // These names are the keys that Part writes under "fields", so a rename has to be made in
        // both places.
        t.Field("speed", &BenchPart::speed)
            .Field("label", &BenchPart::label)
            .Field("offset", &BenchPart::offset)
            .Field("root", &BenchPart::root)
            .Field("next", &BenchPart::next)
            .Field("weights", &BenchPart::weights)
            .Field("onHit", &BenchPart::onHit)
            .Method("Hit", &BenchPart::Hit);
    }
    float speed = 1;
    std::string label;
    engine::Vector3 offset;
    engine::Ref<engine::GameObject> root;
    engine::Ref<BenchPart> next;
    std::vector<float> weights;
    engine::ActionEvent<> onHit;
    // Empty on purpose: it gives the onHit entry written by Part a method to name.
    void Hit() {}
};
VESKO_REGISTER(BenchPart);

nlohmann::ordered_json Part(const std::string& name, const std::string& id, const std::string& next) {
    // In nlohmann's brace lists, a list made up only of pairs that start with a string becomes an
    // object, and other lists become arrays. So {{"ref", next}} is an object and {1, 2, 3} an
    // array.
    nlohmann::ordered_json fields = {
        {"speed", 2.5},
        {"label", name},
        {"offset", {1, 2, 3}},
        {"root", {{"ref", "root"}}},
        {"next", {{"ref", next}}},
        {"weights", {0.1, 0.2, 0.3}},
        {"onHit", {{{"target", "root"}, {"type", "BenchPart"}, {"method", "Hit"}}}}};
    return {{"name", name},
            {"id", id},
            {"transform", {{"localPosition", {0, 1, 0}}}},
            {"components", {{{"type", "BenchPart"}, {"id", id + "-part"}, {"fields", fields}}}}};
}

// One root, 7 branches and 7 * 6 leaves make 50 objects. Ids have to differ within the tree: leaf
// 3 of branch 2 is "b2l3" and its component "b2l3-part". Each leaf's next points to its branch's
// part, and each branch's to the root's, so a copy has references between objects to deal with.
nlohmann::ordered_json FiftyObjects() {
    nlohmann::ordered_json root = Part("Root", "root", "root-part");
    root["children"] = nlohmann::ordered_json::array();
    for (int b = 0; b < 7; ++b) {
        std::string bid = "b" + std::to_string(b);
        auto branch = Part("Branch" + std::to_string(b), bid, "root-part");
        branch["children"] = nlohmann::ordered_json::array();
        for (int l = 0; l < 6; ++l)
            branch["children"].push_back(
                Part("Leaf" + std::to_string(l), bid + "l" + std::to_string(l), bid + "-part"));
        root["children"].push_back(branch);
    }
    return {{"objects", {root}}};
}

void BM_Instantiate50(benchmark::State& state) {
    engine::TypeRegistry::Register(BenchPart::StaticType());
    engine::Runtime rt(benchsupport::BenchOptions());
    // Built once outside the loop, so parsing and building do not count towards the copy.
    engine::GameObject* tmpl = engine::SceneSerializer::BuildTemplate(FiftyObjects(), "bench.prefab.json");
    for (auto _ : state) {
        engine::GameObject* copy = engine::Instantiate(tmpl);
        benchmark::DoNotOptimize(copy);
        state.PauseTiming();
        // Removes the copy in each round so that objects do not pile up over the iterations, with
        // the clock stopped because only the copying is of interest.
        engine::DestroyImmediate(copy);
        state.ResumeTiming();
    }
    // Counts objects rather than copies, so the 50 must change together with FiftyObjects.
    state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_Instantiate50);

// The same objects built from their file form (a scene load's share).
void BM_BuildScene50(benchmark::State& state) {
    engine::TypeRegistry::Register(BenchPart::StaticType());
    engine::Runtime rt(benchsupport::BenchOptions());
    // Made once before the loop, so the time covers Build and not the making of the JSON.
    nlohmann::ordered_json doc = FiftyObjects();
    engine::SceneData* scene = rt.world().CreateScene("Bench", "", -1);
    for (auto _ : state) {
        auto roots = engine::SceneSerializer::Build(doc, "bench.json", scene);
        benchmark::DoNotOptimize(roots);
        state.PauseTiming();
        for (auto* r : roots) engine::DestroyImmediate(r);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_BuildScene50);

struct BenchRecord {
    VESKO_RECORD(BenchRecord)
    static void Reflect(engine::TypeBuilder<BenchRecord>& t) {
        t.Field("id", &BenchRecord::id)
            .Field("name", &BenchRecord::name)
            .Field("scores", &BenchRecord::scores);
    }
    int id = 0;
    std::string name;
    std::vector<int> scores;
};

void BM_JsonRecordRoundTrip(benchmark::State& state) {
    engine::Runtime rt(benchsupport::BenchOptions());
    // Filled by position, so the values depend on the members staying in the order id, name,
    // scores.
    BenchRecord r{7, "player", {1, 2, 3, 4, 5, 6, 7, 8}};
    for (auto _ : state) {
        std::string text = engine::JsonUtility::ToJson(r);
        BenchRecord back = engine::JsonUtility::FromJson<BenchRecord>(text);
        // Keeps the compiler from dropping a result that nothing else reads.
        benchmark::DoNotOptimize(back);
    }
}
BENCHMARK(BM_JsonRecordRoundTrip);

}  // namespace
