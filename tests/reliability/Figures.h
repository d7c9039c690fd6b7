#pragma once
// What a reliability test counted (rounds, faults injected, inputs tried);
// its main() prints them as the last line of its output.

#include <string>
#include <vector>

namespace trevnik::testing {

inline std::vector<std::string>& reportedFigures()
{
    static std::vector<std::string> figures;
    return figures;
}

inline void reportFigures(std::string text) { reportedFigures().push_back(std::move(text)); }

}  // namespace trevnik::testing
