// WAV files: every input is a clip or a ResourceError.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/audio/AudioClip.h"
#include "engine/core/Resources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        auto clip =
            engine::AudioClip::FromWav(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
        if (clip->samples() < 0) __builtin_trap();
        (void)clip->length();
    } catch (const engine::ResourceError&) {
    }
    return 0;
}
