/*
 * Draws integers, doubles, weighted indices, percentages and lists of distinct indices from one
 * Mersenne Twister held in the current runtime. Integer draws meet in Below, which reduces raw
 * 32-bit output to a range without bias. Since the callers share one generator, the order and
 * number of their calls decide what follows a given seed. The float probability alone has a second
 * generator, so it neither advances nor follows the shared sequence.
 */
#include "framework/utility/UtilityRandom.h"

#include <limits>
#include <stdexcept>
#include <string>

#include "engine/core/DateTime.h"
#include "engine/core/RandomSource.h"
#include "engine/core/Runtime.h"
#include "framework/utility/UtilityDebug.h"

namespace VeskoFramework::Utility::Random {
namespace {

struct State {
    // The shared generator, seeded from the clock when the state is first used.
    std::mt19937 s_Random{static_cast<uint32_t>(engine::DateTime::Now().Ticks())};
    // The runtime's own source for the float probability: seeded from the runtime's
    // seeds (the session's, which a replay repeats), independent of SetSeed.
    std::mt19937 own{static_cast<uint32_t>(engine::Runtime::Current().random().NextSeed())};
};

State& S() {
    return engine::Runtime::Current().Singleton<State>();
}

// Uniform in [0, range) for 0 < range <= 2^32: Lemire's multiply-and-reject.
uint32_t Below(std::mt19937& g, uint64_t range) {
    // The high word of the product is the result and the low word decides rejection. With range
    // 100, a draw of 2^31 gives 50 * 2^32: high 50, low 0. The threshold is 2^32 % 100 = 96, so
    // this draw is thrown away and another is taken.
    uint64_t m = static_cast<uint64_t>(g()) * range;
    uint32_t low = static_cast<uint32_t>(m);
    if (low < range) {
        // The threshold is below range, so a low word of range or more can be accepted without
        // paying for this division.
        const uint32_t threshold = static_cast<uint32_t>((uint64_t{1} << 32) % range);
        while (low < threshold) {
            m = static_cast<uint64_t>(g()) * range;
            low = static_cast<uint32_t>(m);
        }
    }
    return static_cast<uint32_t>(m >> 32);
}

}  // namespace

std::mt19937& s_Random() {
    return S().s_Random;
}

void SetSeed(int32_t seed) {
    S().s_Random = std::mt19937(static_cast<uint32_t>(seed));
}

int32_t GetRandom() {
    return static_cast<int32_t>(Below(s_Random(), std::numeric_limits<int32_t>::max()));
}

int32_t GetRandom(int32_t maxValue) {
    if (maxValue < 0)
        throw std::invalid_argument("Utility.Random.GetRandom: maxValue " + std::to_string(maxValue) +
                                    " is negative");
    return GetRandom(0, maxValue);
}

int32_t GetRandom(int32_t minValue, int32_t maxValue) {
    if (minValue > maxValue)
        throw std::invalid_argument("Utility.Random.GetRandom: minValue " + std::to_string(minValue) +
                                    " is greater than maxValue " + std::to_string(maxValue));
    // Returns without a draw, so the generator does not advance, and Below is not given a range of
    // 0.
    if (minValue == maxValue) return minValue;
    // Widened before subtracting: the full int32 span is 4294967295, which would overflow int32.
    const uint64_t range = static_cast<uint64_t>(static_cast<int64_t>(maxValue) - minValue);
    return static_cast<int32_t>(minValue + static_cast<int64_t>(Below(s_Random(), range)));
}

double GetRandomDouble() {
    std::mt19937& g = s_Random();
    // Two statements fix which draw becomes the high part. The joined 53 bits are divided by 2^53,
    // so the result stays below 1.
    const uint64_t a = g() >> 5;  // 27 bits
    const uint64_t b = g() >> 6;  // 26 bits
    return static_cast<double>((a << 26) | b) * (1.0 / 9007199254740992.0);
}

int32_t GetWeight(const std::vector<int32_t>& weights, int32_t sum) {
    int64_t total = sum;
    if (sum == -1) {
        total = 0;
        for (int32_t w : weights) total += w;
        if (total > std::numeric_limits<int32_t>::max() || total < std::numeric_limits<int32_t>::min())
            throw std::invalid_argument("Utility.Random.GetWeight: the weights add up to " +
                                        std::to_string(total) + ", beyond int32");
    }
    // Weights 10, 30, 60 split [0, 100) into [0, 10), [10, 40) and [40, 100), so a draw of 35
    // returns index 1. A zero weight has an empty band and is not picked; a total of 0 draws 0,
    // matches no band and ends in the warning.
    const int64_t r = GetRandom(0, static_cast<int32_t>(total));
    int64_t bound = 0;
    for (size_t i = 0; i < weights.size(); ++i) {
        if (r >= bound && r < bound + weights[i]) return static_cast<int32_t>(i);
        bound += weights[i];
    }
    Debug::LogWarning("There was an error calculating the weight");
    return -1;
}

bool PassedProbability(int32_t probability) {
    // The draw is 0 to 99, so 0 fails every time and 100 passes every time.
    return GetRandom(0, 100) < probability;
}

bool PassedProbability(float probability) {
    // Uniform over [0, 100], both ends included.
    const double draw = static_cast<double>(S().own()) / 4294967295.0 * 100.0;
    return draw < probability;
}

std::vector<int32_t> detail::GetRadomIndices(std::size_t length, int32_t count) {
    // Tested before the cast below, which would turn a negative count into a huge length.
    if (count < 0)
        throw std::invalid_argument("Utility.Random.GetRadoms: count " + std::to_string(count) +
                                    " is negative");
    if (static_cast<std::size_t>(count) > length) {
        Debug::LogWarning("get error count > list.Length");
        return {};
    }
    std::vector<int32_t> pool(length);
    for (std::size_t i = 0; i < length; ++i) pool[i] = static_cast<int32_t>(i);
    std::vector<int32_t> result;
    result.reserve(count);
    for (int32_t k = 0; k < count; ++k) {
        // Erasing each drawn entry keeps the results distinct. With length 4 and draws 2 and 2,
        // the pool 0 1 2 3 gives 2, then 0 1 3 gives 3.
        const int32_t p = GetRandom(0, static_cast<int32_t>(pool.size()));
        result.push_back(pool[p]);
        pool.erase(pool.begin() + p);
    }
    return result;
}

}  // namespace VeskoFramework::Utility::Random
