#pragma once
// The timing of the Windows measurements: microseconds between two moments
// of the steady clock, and the median of a run's figures.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

namespace trevnik::bench {

using Clock = std::chrono::steady_clock;

inline double microsecondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::micro>(to - from).count();
}

inline double median(std::vector<double> values)
{
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

}  // namespace trevnik::bench
