#include "platform/HeldFile.h"

#include <algorithm>
#include <thread>

namespace trevnik::platform {
namespace {

constexpr std::chrono::milliseconds kFirstPause{10};
constexpr std::chrono::milliseconds kLongestPause{250};

class SteadyClock final : public RetryClock {
public:
    std::chrono::milliseconds now() override
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
    }
    void sleep(std::chrono::milliseconds pause) override { std::this_thread::sleep_for(pause); }
};

}  // namespace

RetryClock& steadyClock()
{
    static SteadyClock clock;
    return clock;
}

Attempt retryWhileHeld(RetryClock& clock, const std::function<Attempt()>& attempt)
{
    const auto start = clock.now();
    // Most holds are over in a few milliseconds; a scan of a small file may
    // take a few hundred.
    auto pause = kFirstPause;
    for (;;) {
        const Attempt outcome = attempt();
        if (outcome != Attempt::Held || clock.now() - start + pause > kHeldFilePatience)
            return outcome;
        clock.sleep(pause);
        pause = std::min(pause * 2, kLongestPause);
    }
}

}  // namespace trevnik::platform
