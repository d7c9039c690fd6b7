#include "platform/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace trevnik::platform {
namespace {

// 2 to the power of -24. A float holds 24 significant bits, so a 24-bit integer times this step is
// exact and can be compared with ==.
constexpr float kStep = 0x1p-24f;

TEST(RandomGenerator, StartsTheSameSeriesEveryTime) {
    // The top 24 bits of the first PCG32 outputs from the fixed start state,
    // worked out apart from this code with arbitrary-precision integers.
    const std::uint32_t expected[] = {1387687, 4123360, 12587261, 11362190, 6870133, 10478268};
    RandomGenerator random;
    for (std::uint32_t bits : expected) EXPECT_EQ(random.next(), static_cast<float>(bits) * kStep);

    RandomGenerator again;
    EXPECT_EQ(again.next(), static_cast<float>(expected[0]) * kStep);
}

TEST(RandomGenerator, ValuesAreMultiplesOfTheStepBelowOne) {
    RandomGenerator random;
    float lowest = 1;
    float highest = 0;
    for (int i = 0; i < 1'000'000; ++i) {
        const float value = random.next();
        ASSERT_GE(value, 0.0f);
        ASSERT_LT(value, 1.0f);
        const float steps = value / kStep;
        ASSERT_EQ(steps, std::floor(steps)) << value;
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
    }
    // A million draws reach close to both ends of the range.
    EXPECT_LT(lowest, 1e-4f);
    EXPECT_GT(highest, 1 - 1e-4f);
}

}  // namespace
}  // namespace trevnik::platform
