/*
 * Steps one 64-bit state to produce seeds and bounded draws, so every try in Below, even a
 * rejected one, shifts the seeds that follow.
 */
#include "engine/core/RandomSource.h"

namespace engine {

std::uint64_t RandomSource::NextSeed() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::uint32_t RandomSource::Below(std::uint32_t bound) {
    if (bound == 0) return 0;
    // Multiply-and-reject, unbiased for every bound.
    const std::uint32_t threshold = static_cast<std::uint32_t>(-bound) % bound;
    for (;;) {
        const std::uint64_t m = (NextSeed() & 0xFFFFFFFFull) * bound;
        // With bound 6 the threshold is 4, so low halves 0 to 3 are redrawn.
        if (static_cast<std::uint32_t>(m) >= threshold) return static_cast<std::uint32_t>(m >> 32);
    }
}

}  // namespace engine
