// The shared generator: repeatable per seed, ranges, weighted choice, probabilities, the
// shuffle and distinct indices. Distributions are checked over many draws with a fixed
// seed, with bounds several standard deviations wide.

#include "TestRuntime.h"
#include "framework/utility/UtilityRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <numeric>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/DateTime.h"
#include "engine/core/Runtime.h"

namespace VeskoFramework {
namespace {

namespace R = Utility::Random;

// Each test gets a runtime of its own and starts from the same seed. The capture is declared after
// the runtime because it is built from that runtime's log, and members are destroyed in reverse
// order, so it also goes first.
class UtilityRandom : public ::testing::Test {
protected:
    // Takes the next n values from the shared generator, so a second call without a new seed
    // continues the sequence rather than repeating it. With a million possible values per draw,
    // two different sequences do not match by chance.
    static std::vector<int32_t> Draws(int n) {
        std::vector<int32_t> out;
        for (int i = 0; i < n; ++i) out.push_back(R::GetRandom(0, 1000000));
        return out;
    }
    // GoogleTest calls this after the fixture's members are constructed, so rt_ already exists
    // when the seed is set.
    void SetUp() override { R::SetSeed(20240506); }

    engine::Runtime rt_{vesko::test::QuietOptions()};
    engine::LogCapture cap_{rt_.log()};
};

TEST_F(UtilityRandom, ASeedRepeatsItsSequenceInAnyRuntime) {
    R::SetSeed(42);
    const auto first = Draws(32);
    R::SetSeed(42);
    EXPECT_EQ(Draws(32), first);
    R::SetSeed(43);
    EXPECT_NE(Draws(32), first);
    // This runtime lives alongside the fixture's; the same seed must give the same sequence there
    // too.
    engine::Runtime next(vesko::test::QuietOptions());
    R::SetSeed(42);
    EXPECT_EQ(Draws(32), first);
}

TEST_F(UtilityRandom, TheFirstGeneratorIsSeededFromTheClock) {
    // Returns the opening draws of a new runtime whose clock stands still at the given ticks. No
    // seed is set here, and the clock is replaced before the first draw, because that is when its
    // value has to reach the generator.
    auto firstDraws = [](int64_t ticks) {
        engine::Runtime rt(vesko::test::QuietOptions());
        const engine::DateTime at(ticks, engine::DateTimeKind::Utc);
        engine::DateTime::UtcClock() = [at] { return at; };
        return Draws(16);
    };
    const int64_t t = engine::DateTime(2024, 5, 6, 12, 0, 0).Ticks();
    EXPECT_EQ(firstDraws(t), firstDraws(t));
    // One tick more changes the low bits, and that alone must give another sequence.
    EXPECT_NE(firstDraws(t), firstDraws(t + 1));
    // Only the low 32 bits of the ticks count.
    EXPECT_EQ(firstDraws(t), firstDraws(t + (int64_t{1} << 32)));
}

TEST_F(UtilityRandom, RangesHoldTheirBounds) {
    // The lower bound is included and the upper one is not, so {5, 6} can only give 5. The last
    // two rows sit at the limits of int32_t, where computing a width or adding an offset in 32
    // bits could overflow.
    const struct {
        int32_t lo, hi;
    } ranges[] = {{0, 1},
                  {0, 10},
                  {-3, 3},
                  {5, 6},
                  {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()},
                  {std::numeric_limits<int32_t>::max() - 2, std::numeric_limits<int32_t>::max()}};
    for (const auto& r : ranges) {
        SCOPED_TRACE(std::to_string(r.lo) + ".." + std::to_string(r.hi));
        int32_t min = std::numeric_limits<int32_t>::max(), max = std::numeric_limits<int32_t>::min();
        for (int i = 0; i < 20000; ++i) {
            const int32_t v = R::GetRandom(r.lo, r.hi);
            ASSERT_GE(v, r.lo);
            ASSERT_LT(v, r.hi);
            min = std::min(min, v);
            max = std::max(max, v);
        }
        // Only narrow ranges must reach both ends: with at most 10 values, 20000 draws practically
        // cannot miss one. The width is taken in 64 bits because that of the full range,
        // 4294967295, does not fit an int32_t.
        if (static_cast<int64_t>(r.hi) - r.lo <= 10) {
            EXPECT_EQ(min, r.lo);
            EXPECT_EQ(max, r.hi - 1);
        }
    }
    // An empty range is allowed and gives its lower bound; only a negative maximum or reversed
    // bounds throw, as checked at the end.
    EXPECT_EQ(R::GetRandom(7, 7), 7);
    EXPECT_EQ(R::GetRandom(0), 0);
    for (int i = 0; i < 20000; ++i) {
        const int32_t v = R::GetRandom();
        ASSERT_GE(v, 0);
        ASSERT_LT(v, std::numeric_limits<int32_t>::max());
        const int32_t m = R::GetRandom(3);
        ASSERT_TRUE(m >= 0 && m < 3);
        const double d = R::GetRandomDouble();
        ASSERT_TRUE(d >= 0.0 && d < 1.0);
    }
    EXPECT_THROW(R::GetRandom(-1), std::invalid_argument);
    EXPECT_THROW(R::GetRandom(3, 2), std::invalid_argument);
}

TEST_F(UtilityRandom, DrawsAreUniform) {
    constexpr int kDraws = 100000;
    std::array<int, 10> buckets{};
    std::array<int, 10> doubles{};
    for (int i = 0; i < kDraws; ++i) {
        ++buckets[R::GetRandom(0, 10)];
        // The double stays below 1, so the truncated index runs from 0 to 9: 0.37 falls in bucket
        // 3.
        ++doubles[static_cast<int>(R::GetRandomDouble() * 10)];
    }
    for (int i = 0; i < 10; ++i) {
        EXPECT_NEAR(buckets[i], kDraws / 10, 600) << i;  // sd is about 95
        EXPECT_NEAR(doubles[i], kDraws / 10, 600) << i;
    }
}

TEST_F(UtilityRandom, WeightedChoice) {
    constexpr int kDraws = 20000;
    // A sum of -1 means the total of the weights. With {0, 5, 5} and a sum of 20, indices 1 and 2
    // each cover 5 of 20 parts and the other 10 are misses; with a sum of 5, index 1 covers
    // everything.
    const struct {
        std::vector<int32_t> weights;
        int32_t sum;
        std::vector<double> share;  // expected share of each index; the rest is -1
    } cases[] = {
        {{0, 5, 5}, -1, {0, 0.5, 0.5}}, {{0, 5, 5}, 20, {0, 0.25, 0.25}},  // draws beyond the total give -1
        {{0, 5, 5}, 5, {0, 1, 0}},  // a short sum never reaches the end
        {{1, 3}, -1, {0.25, 0.75}},     {{7}, -1, {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.weights) + " sum " + std::to_string(c.sum));
        // Cleared for each case, so that the warnings counted below belong to this case's misses
        // alone.
        cap_.Clear();
        std::vector<int> counts(c.weights.size(), 0);
        int misses = 0;
        for (int i = 0; i < kDraws; ++i) {
            const int32_t k = R::GetWeight(c.weights, c.sum);
            if (k == -1)
                ++misses;
            else
                ++counts.at(k);
        }
        // Becomes the expected share of misses once each index's share is taken off: for {0, 5, 5}
        // with a sum of 20 it ends at 1 - 0 - 0.25 - 0.25 = 0.5.
        double rest = 1;
        for (size_t i = 0; i < counts.size(); ++i) {
            EXPECT_NEAR(counts[i] / double(kDraws), c.share[i], 0.02) << "index " << i;
            // The tolerance of 0.02 alone would let 400 of the 20000 draws through, so an index
            // with no share is also held to exactly zero.
            if (c.share[i] == 0) {
                EXPECT_EQ(counts[i], 0) << "index " << i;
            }
            rest -= c.share[i];
        }
        EXPECT_NEAR(misses / double(kDraws), rest, 0.02);
        // Each miss logs the warning once on the game channel.
        EXPECT_EQ(cap_.Count("VK.There was an error calculating the weight"), misses);
        for (const auto& e : cap_.Entries()) EXPECT_EQ(e.level, engine::LogLevel::Warning);
    }
    // With no weights, or only zeros, the total is 0 and nothing can be chosen, which is a miss
    // and not an error.
    EXPECT_EQ(R::GetWeight({}, -1), -1);
    EXPECT_EQ(R::GetWeight({0, 0}, -1), -1);
    // The total would be one more than an int32_t can hold, so the call throws instead of wrapping
    // round.
    EXPECT_THROW(R::GetWeight({std::numeric_limits<int32_t>::max(), 1}, -1), std::invalid_argument);
    // Of the negative sums, -1 has a meaning of its own; -5 is rejected.
    EXPECT_THROW(R::GetWeight({1, 2}, -5), std::invalid_argument);
}

TEST_F(UtilityRandom, Probabilities) {
    constexpr int kDraws = 20000;
    // Chances are percentages, and the argument's type picks the integer or the float overload. At
    // 0 or below it must fail on every draw, and at 100 or above for integers it must pass on
    // every draw, hence the exact checks.
    for (int i = 0; i < 2000; ++i) {
        ASSERT_FALSE(R::PassedProbability(0));
        ASSERT_FALSE(R::PassedProbability(-5));
        ASSERT_TRUE(R::PassedProbability(100));
        ASSERT_TRUE(R::PassedProbability(150));
        ASSERT_FALSE(R::PassedProbability(0.0f));
        ASSERT_FALSE(R::PassedProbability(-1.0f));
        ASSERT_TRUE(R::PassedProbability(100.5f));
    }
    int passedInt = 0, passedFloat = 0, passedOne = 0;
    for (int i = 0; i < kDraws; ++i) {
        passedInt += R::PassedProbability(30);
        passedFloat += R::PassedProbability(30.0f);
        // One percent exposes an off-by-one in the integer comparison: letting one extra value
        // pass would give 2 percent, outside the 0.005 allowed below.
        passedOne += R::PassedProbability(1);
    }
    EXPECT_NEAR(passedInt / double(kDraws), 0.30, 0.02);
    EXPECT_NEAR(passedFloat / double(kDraws), 0.30, 0.02);
    EXPECT_NEAR(passedOne / double(kDraws), 0.01, 0.005);
}

TEST_F(UtilityRandom, TheFloatProbabilityUsesItsOwnSource) {
    // It neither follows the seed nor moves the shared generator.
    auto floats = [] {
        std::vector<bool> out;
        for (int i = 0; i < 64; ++i) out.push_back(R::PassedProbability(50.0f));
        return out;
    };
    R::SetSeed(1);
    const auto a = floats();
    const int32_t next = R::GetRandom();
    R::SetSeed(1);
    const auto b = floats();
    // Two runs of 64 even chances agree by luck once in 2^64, so a difference after the same seed
    // shows that the seed does not drive them.
    EXPECT_NE(a, b);
    EXPECT_EQ(R::GetRandom(), next);
}

TEST_F(UtilityRandom, DisorderListIsCountRandomTranspositions) {
    std::vector<int> list(10);
    std::iota(list.begin(), list.end(), 0);
    // The same draws, by hand.
    R::SetSeed(7);
    std::vector<int> expected = list;
    for (int i = 0; i < 10; ++i) {
        // Each step takes two draws over the whole list, so an element may be swapped with itself
        // or moved several times. The list matches only if DisorderList uses the same number of
        // draws, paired in the same way.
        const int32_t a = R::GetRandom(0, 10), b = R::GetRandom(0, 10);
        std::swap(expected[a], expected[b]);
    }
    R::SetSeed(7);
    R::DisorderList(list);
    EXPECT_EQ(list, expected);
    // Sorting gives back 0 to 9, which shows that nothing was lost or duplicated.
    std::vector<int> sorted = list;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

    std::vector<std::string> one{"only"};
    R::DisorderList(one);
    EXPECT_EQ(one, std::vector<std::string>{"only"});
    // A vector<bool> hands out proxy objects instead of references, so the swap has to work with
    // those as well.
    std::vector<bool> empty;
    R::DisorderList(empty);
    EXPECT_TRUE(empty.empty());
    std::vector<bool> flags{true, false, false};
    R::DisorderList(flags);
    EXPECT_EQ(std::count(flags.begin(), flags.end(), true), 1);
}

TEST_F(UtilityRandom, GetRadomsDrawsDistinctIndices) {
    const std::vector<std::string> five{"a", "b", "c", "d", "e"};
    // Asking for all five indices makes each result a permutation. Over 2000 trials each cell
    // expects 2000 / 5 = 400 hits with a standard deviation of about 18, so the margin of 80 is
    // more than four of them.
    std::array<std::array<int, 5>, 5> seen{};  // seen[position][index]
    for (int trial = 0; trial < 2000; ++trial) {
        const auto picks = R::GetRadoms(five, 5);
        ASSERT_EQ(picks.size(), 5u);
        auto sorted = picks;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(sorted, (std::vector<int32_t>{0, 1, 2, 3, 4}));
        for (int p = 0; p < 5; ++p) ++seen[p][picks[p]];
    }
    // Every index turns up at every position, about equally often.
    for (int p = 0; p < 5; ++p)
        for (int i = 0; i < 5; ++i) EXPECT_NEAR(seen[p][i], 400, 80) << "position " << p << " index " << i;

    // The contents do not matter, since the results are indices; the array, the span and the plain
    // C array check that each kind of container is accepted.
    const std::array<int, 10> ten{};
    const int raw[4] = {1, 2, 3, 4};
    for (int trial = 0; trial < 200; ++trial) {
        auto picks = R::GetRadoms(ten, 3);
        ASSERT_EQ(picks.size(), 3u);
        std::sort(picks.begin(), picks.end());
        // Equal neighbours in the sorted picks would be a repeated index.
        ASSERT_TRUE(std::adjacent_find(picks.begin(), picks.end()) == picks.end());
        ASSERT_TRUE(picks.front() >= 0 && picks.back() < 10);
        ASSERT_EQ(R::GetRadoms(std::span<const int>(raw), 4).size(), 4u);
        ASSERT_EQ(R::GetRadoms(raw, 2).size(), 2u);
    }
    // Has to come before the oversized request below, which logs the one warning expected in the
    // capture.
    EXPECT_TRUE(cap_.Entries().empty());
    EXPECT_TRUE(R::GetRadoms(five, 0).empty());

    // Asking for more indices than there are elements gives an empty result and a warning, while a
    // negative count throws.
    EXPECT_TRUE(R::GetRadoms(five, 6).empty());
    EXPECT_EQ(cap_.Messages(), std::vector<std::string>{"VK.get error count > list.Length"});
    EXPECT_EQ(cap_.Entries().at(0).level, engine::LogLevel::Warning);
    EXPECT_THROW(R::GetRadoms(five, -1), std::invalid_argument);
}

}  // namespace
}  // namespace VeskoFramework
