#pragma once
// The bytes of a score file as the game writes it.

#include <string>

namespace trevnik::testing {

// Eleven CR LF lines with `correct` right and `incorrect` wrong answers of
// the 7 times table and none of the others.
inline std::string scoreFileWithSeven(int correct, int incorrect)
{
    std::string text;
    for (int n = 2; n <= 12; ++n) {
        if (n == 7)
            text += "7," + std::to_string(correct) + "," + std::to_string(incorrect) + "," +
                    std::to_string(correct - incorrect) + "\r\n";
        else
            text += std::to_string(n) + ",0,0,0\r\n";
    }
    return text;
}

}  // namespace trevnik::testing
