// Template files: read as a template (one root, kept out of every scene), then destroyed.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzRuntime.h"
#include "engine/core/GameObject.h"
#include "engine/core/JsonReader.h"
#include "engine/core/SceneSerializer.h"
#include "engine/core/World.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Runtime& rt = vesko::fuzz::SharedRuntime();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        // Only the two exceptions caught below count as a proper refusal; anything else escapes to
        // the fuzzer.
        engine::GameObject* root = engine::SceneSerializer::BuildTemplate(
            engine::JsonReader::ParseOrdered(text, "fuzz.prefab.json"), "fuzz.prefab.json");
        // The runtime outlives this input, so an undestroyed root would pile up over the run and
        // carry state into later inputs.
        rt.world().DestroyImmediate(root);
    } catch (const engine::SceneFileError&) {
    } catch (const engine::JsonReadError&) {
    }
    return 0;
}
