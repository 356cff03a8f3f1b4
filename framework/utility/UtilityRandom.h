#pragma once
// The one shared pseudo-random generator of the studio layers, with integer, weighted,
// probability and shuffling operations on top.
//
// The generator is a 32-bit Mersenne Twister (std::mt19937); ranges are drawn from it by
// multiply-and-reject (unbiased), doubles from 53 bits of two draws, so a seed gives the
// same sequence on every build.

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <span>
#include <utility>
#include <vector>

namespace VeskoFramework::Utility::Random {

// The shared generator. Created on first use, seeded with the low 32 bits of the local
// time in ticks (the engine's clock, which a recorded session and its replay share).
std::mt19937& s_Random();

// Replaces the generator with one seeded with `seed`.
void SetSeed(int32_t seed);

// A non-negative int32 below 2^31 - 1.
int32_t GetRandom();
// [0, maxValue); 0 when maxValue is 0. std::invalid_argument when maxValue is negative.
int32_t GetRandom(int32_t maxValue);
// [minValue, maxValue); minValue when they are equal. std::invalid_argument when
// minValue > maxValue.
int32_t GetRandom(int32_t minValue, int32_t maxValue);
// [0, 1).
double GetRandomDouble();

// An index chosen with probability proportional to its weight, drawn over [0, sum) — sum
// -1 means the total of the weights. -1, with a warning on the game channel, when the
// draw falls beyond the weights. std::invalid_argument when the range to draw from is
// negative or the total does not fit int32.
int32_t GetWeight(const std::vector<int32_t>& weights, int32_t sum);

// True with `probability` percent, drawn from the shared generator.
bool PassedProbability(int32_t probability);
// True with `probability` percent, drawn from the runtime's own random source (not the
// shared generator, so SetSeed does not repeat it; seeded from the runtime's seeds).
bool PassedProbability(float probability);

// Count random transpositions of a list of Count elements (not a uniform shuffle).
template <class T>
void DisorderList(std::vector<T>& list) {
    const int32_t count = static_cast<int32_t>(list.size());
    for (int32_t i = 0; i < count; ++i) {
        const int32_t a = GetRandom(0, count);
        const int32_t b = GetRandom(0, count);
        using std::swap;
        swap(list[a], list[b]);
    }
}

namespace detail {
std::vector<int32_t> GetRadomIndices(std::size_t length, int32_t count);
}

// `count` distinct random indices into an array of any element type, in the order drawn.
// An empty list and a warning on the game channel when count exceeds the length;
// std::invalid_argument when count is negative.
template <class T, std::size_t N>
std::vector<int32_t> GetRadoms(std::span<T, N> array, int32_t count) {
    return detail::GetRadomIndices(array.size(), count);
}
template <class T>
std::vector<int32_t> GetRadoms(const std::vector<T>& array, int32_t count) {
    return detail::GetRadomIndices(array.size(), count);
}
template <class T, std::size_t N>
std::vector<int32_t> GetRadoms(const std::array<T, N>& array, int32_t count) {
    return detail::GetRadomIndices(array.size(), count);
}
template <class T, std::size_t N>
std::vector<int32_t> GetRadoms(const T (&)[N], int32_t count) {
    return detail::GetRadomIndices(N, count);
}

}  // namespace VeskoFramework::Utility::Random
