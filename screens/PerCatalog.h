#pragma once
// What a window is made from holds the texts of the catalog in use: it is
// built once for each catalog chosen, and kept, as a window made from it may
// still be open when a test chooses another.

#include "platform/Translation.h"

#include <cstdint>
#include <map>

namespace trevnik::screens {

template <typename T, typename Make>
const T& perCatalog(std::map<std::uint64_t, T>& built, Make make)
{
    const std::uint64_t generation = platform::catalogGeneration();
    auto at = built.find(generation);
    if (at == built.end())
        at = built.emplace(generation, make()).first;
    return at->second;
}

}  // namespace trevnik::screens
