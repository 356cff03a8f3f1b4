// Scene files: the checked JSON reader, then the scene builder; every input either
// builds (and is removed again) or is a SceneFileError / JsonReadError.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzRuntime.h"
#include "engine/core/JsonReader.h"
#include "engine/core/SceneSerializer.h"
#include "engine/core/World.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Runtime& rt = vesko::fuzz::SharedRuntime();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::World& world = rt.world();
    engine::SceneData* scene = world.CreateScene("Fuzz", "fuzz.json", -1);
    try {
        engine::SceneSerializer::Build(engine::JsonReader::ParseOrdered(text, "fuzz.json"), "fuzz.json",
                                       scene);
    } catch (const engine::SceneFileError&) {
    } catch (const engine::JsonReadError&) {
    }
    world.RemoveScene(scene);
    return 0;
}
