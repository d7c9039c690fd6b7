#pragma once
// Hands an address to the desktop, which opens it with the user's browser or
// mail program. The request returns at once; nothing waits for the program
// that opens it.

#include <string>

namespace trevnik::platform {

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // Whether the desktop took the request. May throw on failures of its own
    // (memory), which callers that must go on catch.
    virtual bool open(const std::string& address) = 0;
};

}  // namespace trevnik::platform
