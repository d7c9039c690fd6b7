#include "platform/Random.h"

namespace trevnik::platform {
namespace {

constexpr std::uint64_t kMultiplier = 6364136223846793005ULL;
constexpr std::uint64_t kIncrement = 1442695040888963407ULL;

}  // namespace

float RandomGenerator::next() noexcept {
    const std::uint64_t old = m_state;
    m_state = old * kMultiplier + kIncrement;

    const auto shifted = static_cast<std::uint32_t>(((old >> 18) ^ old) >> 27);
    const auto rotation = static_cast<unsigned>(old >> 59);
    const std::uint32_t out = (shifted >> rotation) | (shifted << ((32u - rotation) & 31u));

    // The top 24 bits fit a float's mantissa exactly, so the result is below 1.
    return static_cast<float>(out >> 8) * 0x1p-24f;
}

}  // namespace trevnik::platform
