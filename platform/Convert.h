#pragma once
// Conversions between text and numbers, independent of the locale.
//
// A text is a number when it is, in this order: optional spaces or tabs, an
// optional '+' or '-', digits with at most one '.' (at least one digit in
// all), an optional exponent ('e' or 'E', optional sign, at least one digit),
// optional spaces or tabs. Its value must be finite and representable as a
// double: "1e400" and "1e-400" are out of range and so not numbers. Hex
// forms, "inf", "nan", thousands separators and a comma as decimal point are
// not numbers. isNumeric() is true exactly when textToNumber() succeeds.

#include <string>
#include <string_view>

namespace trevnik::platform {

// Throws Error(TypeMismatch) when the text is not a number.
double textToNumber(std::string_view text);

bool isNumeric(std::string_view text);

// Whole numbers up to 1e15 in magnitude are plain digits ("1000000", "-3");
// everything else is the shortest text that reads back to the same double.
std::string numberToText(double value);

}  // namespace trevnik::platform
