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

// Every digit of a finite, non-zero double's magnitude, exactly, without
// trailing zeros.
Decimal exactDigits(double value);

// Those digits rounded to `precision` (at least 1) significant ones, to the
// nearest, ties to even, and padded with zeros: as printf's "%.*e" writes
// the number.
Decimal roundedDigits(const Decimal& exact, int precision);

}  // namespace trevnik::platform
