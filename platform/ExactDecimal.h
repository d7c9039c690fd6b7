#pragma once
// Decimal numbers to doubles and back, correctly rounded, with nothing but
// integer arithmetic: a number of any length is read as the nearest double
// (ties to even), and a double's decimal digits are those of its exact
// value, rounded. In the Windows program the library's own conversions took
// eight times the room, for the rare number that is not short and whole.

#include <optional>
#include <string>
#include <string_view>

namespace trevnik::platform {

// digits x 10^exponent, where `digits` holds only '0' to '9' (none means
// zero), as the nearest double. Empty when it is too large for a double, or
// when a number other than zero is too small for one and would read as zero.
std::optional<double> decimalToDouble(std::string_view digits, long long exponent, bool negative);

struct Decimal {
    std::string digits;  // the first is not '0'
    int exponent = 0;    // the power of ten of the first digit
};

// A finite, non-zero double's magnitude in `precision` significant digits,
// rounded to the nearest (ties to even), as printf's "%.*e" writes it; with
// precision 0, every digit of its exact value, without trailing zeros.
Decimal decimalDigits(double value, int precision);

}  // namespace trevnik::platform
