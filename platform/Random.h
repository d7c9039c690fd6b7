#pragma once
// The unseeded uniform generator: every run starts from the same state and
// yields the same series on every platform and compiler, because it uses
// only 32- and 64-bit integer arithmetic (PCG32, XSH RR variant).

#include <cstdint>

namespace trevnik::platform {

class RandomGenerator {
public:
    virtual ~RandomGenerator() = default;
    // A value in [0, 1) with 24 random bits, so it is exact in single precision.
    // Virtual, so that a test can hand the game the draws it needs.
    virtual float next() noexcept;

private:
    std::uint64_t m_state = 0x853c49e6748fea9bULL;
};

}  // namespace trevnik::platform
