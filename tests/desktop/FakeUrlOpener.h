#pragma once
// An address opener that keeps what it was given instead of starting a
// browser.

#include "platform/UrlOpener.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace trevnik::testing {

class FakeUrlOpener : public platform::UrlOpener {
public:
    enum class Outcome { Taken, Refused, Throws };

    bool open(const std::string& address) override
    {
        addresses.push_back(address);
        if (outcome == Outcome::Throws)
            throw std::runtime_error("no browser");
        return outcome == Outcome::Taken;
    }

    Outcome outcome = Outcome::Taken;
    std::vector<std::string> addresses;
};

}  // namespace trevnik::testing
