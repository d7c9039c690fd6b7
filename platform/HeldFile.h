#pragma once
// Waiting out another program that holds a file for a moment, as a virus
// scanner, the search indexer or a backup or sync client does right after a
// file was written. Windows refuses to replace or read a file while such a
// handle is open; an operation it refuses so is tried again with growing
// pauses for about two seconds, short of the five after which Windows calls
// a window not responding. Each system's file operations tell which
// refusals come from such a holder; this only does the waiting.

#include <chrono>
#include <functional>

namespace trevnik::platform {

class RetryClock {
public:
    virtual ~RetryClock() = default;
    virtual std::chrono::milliseconds now() = 0;
    virtual void sleep(std::chrono::milliseconds pause) = 0;
};

// The machine's steady clock and a real sleep.
RetryClock& steadyClock();

inline constexpr std::chrono::milliseconds kHeldFilePatience{2000};

enum class Attempt {
    Done,
    Held,     // refused by another program's handle: worth another try
    Refused,  // refused for good, or failed otherwise: no use trying again
};

// Runs `attempt` until it is Done or Refused, or until trying again would
// end after the patience has run out; returns the last outcome.
Attempt retryWhileHeld(RetryClock& clock, const std::function<Attempt()>& attempt);

}  // namespace trevnik::platform
