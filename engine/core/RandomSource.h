#pragma once
// The runtime's source of seeds: every random generator of the process takes its seed
// here rather than from std::random_device or the clock, so that one session seed (given
// to the runtime, or drawn from the operating system when none is) fixes every draw of a
// session. A recorded session stores its seed; its replay runs on the same one.

#include <cstdint>

namespace engine {

class RandomSource {
public:
    explicit RandomSource(std::uint64_t sessionSeed) : sessionSeed_(sessionSeed), state_(sessionSeed) {}

    std::uint64_t sessionSeed() const { return sessionSeed_; }
    // The next seed of the session's sequence (SplitMix64): a new generator's seed.
    std::uint64_t NextSeed();
    // A uniform draw in [0, bound), 0 when bound is 0.
    std::uint32_t Below(std::uint32_t bound);

private:
    std::uint64_t sessionSeed_;
    std::uint64_t state_;
};

}  // namespace engine
