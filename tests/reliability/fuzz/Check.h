#pragma once
// A broken invariant in a fuzz target: say which, and abort so that the
// fuzzer keeps the input (and a replay run fails).

#include <cstdio>
#include <cstdlib>
#include <string>

namespace trevnik::testing {

[[noreturn]] inline void invariantBroken(const std::string& what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what.c_str());
    std::abort();
}

inline void require(bool holds, const std::string& what)
{
    if (!holds)
        invariantBroken(what);
}

}  // namespace trevnik::testing
