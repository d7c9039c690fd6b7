#include "platform/Convert.h"

#include "platform/Error.h"
#include "platform/ExactDecimal.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace trevnik::platform {
namespace {

bool isBlank(char c) noexcept { return c == ' ' || c == '\t'; }
bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }

// The grammar decides what a number is, and its digits and exponent are
// read as they are scanned.
std::optional<double> parseNumber(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;

    std::size_t pos = begin;
    const bool negative = pos < end && text[pos] == '-';
    if (pos < end && (text[pos] == '+' || text[pos] == '-')) ++pos;
    const std::size_t digitsBegin = pos;

    std::string digits;
    long long afterPoint = 0;
    bool point = false;
    for (; pos < end; ++pos) {
        if (isDigit(text[pos])) {
            digits += text[pos];
            if (point) ++afterPoint;
        } else if (text[pos] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits.empty()) return std::nullopt;

    // Far beyond what any count of digits brings back into range, so that a
    // long exponent cannot overflow.
    constexpr long long kExponentLimit = 1000000000000000LL;
    long long exponent = 0;
    if (pos < end && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        const bool negativeExponent = pos < end && text[pos] == '-';
        if (pos < end && (text[pos] == '+' || text[pos] == '-')) ++pos;
        std::size_t exponentDigits = 0;
        while (pos < end && isDigit(text[pos])) {
            exponent = std::min(exponent * 10 + (text[pos] - '0'), kExponentLimit);
            ++pos;
            ++exponentDigits;
        }
        if (exponentDigits == 0) return std::nullopt;
        if (negativeExponent) exponent = -exponent;
    }
    if (pos != end) return std::nullopt;

    // Digits alone, as every count in the score file and every answer are:
    // exact in a double when short.
    if (end - digitsBegin == digits.size() && digits.size() <= 15) {
        double value = 0;
        for (char digit : digits) value = value * 10 + (digit - '0');
        return negative ? -value : value;
    }
    return decimalToDouble(digits, exponent - afterPoint, negative);
}

// A pasted text can be huge; the message quotes only its start, cut on a
// character boundary so that the message stays valid UTF-8.
std::string quoted(std::string_view text) {
    constexpr std::size_t kMaxQuoted = 40;
    if (text.size() <= kMaxQuoted) return std::string(text);
    std::size_t cut = kMaxQuoted;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut)) + "...";
}

}  // namespace

double textToNumber(std::string_view text) {
    if (auto value = parseNumber(text)) return *value;
    throw Error(ErrorKind::TypeMismatch,
                "Type mismatch: '" + quoted(text) + "' is not a number");
}

bool isNumeric(std::string_view text) { return parseNumber(text).has_value(); }

namespace {

// A finite, non-zero double's shortest decimal digits that read back to it:
// its nearest in one significant digit, in two, and so on.
Decimal shortestDigits(double value) {
    const double magnitude = std::fabs(value);
    const Decimal exact = exactDigits(magnitude);
    Decimal best;
    for (int precision = 1; precision <= 17; ++precision) {
        best = roundedDigits(exact, precision);
        if (decimalToDouble(best.digits, best.exponent - (precision - 1), false) == magnitude) break;
    }
    return best;
}

}  // namespace

std::string numberToText(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // Whole numbers by a cast rather than std::trunc, which on Linux would
    // touch libm's pages for it at every start.
    if (std::fabs(value) <= 1e15 && value == static_cast<double>(static_cast<long long>(value))) {
        // Also turns -0 into "0".
        return std::to_string(static_cast<long long>(value));
    }
    // As C++'s shortest form writes it: plain digits or an exponent,
    // whichever is shorter, plain digits when both are as long.
    const Decimal s = shortestDigits(value);
    const std::string sign = value < 0 ? "-" : "";
    const int count = static_cast<int>(s.digits.size());
    std::string plain;
    if (s.exponent < 0)
        plain = "0." + std::string(static_cast<std::size_t>(-s.exponent - 1), '0') + s.digits;
    else if (s.exponent + 1 >= count) {
        // A whole number beyond 1e15 is written with all its digits, exactly;
        // as many as the shortest digits padded with zeros would be.
        const Decimal exact = exactDigits(std::fabs(value));
        plain = exact.digits + std::string(static_cast<std::size_t>(exact.exponent + 1) - exact.digits.size(), '0');
    }
    else
        plain = s.digits.substr(0, static_cast<std::size_t>(s.exponent + 1)) + "." +
                s.digits.substr(static_cast<std::size_t>(s.exponent + 1));
    const int magnitude = s.exponent < 0 ? -s.exponent : s.exponent;
    std::string scientific = s.digits.substr(0, 1);
    if (count > 1) scientific += "." + s.digits.substr(1);
    scientific += s.exponent < 0 ? "e-" : "e+";
    if (magnitude < 10) scientific += '0';
    scientific += std::to_string(magnitude);
    return sign + (plain.size() <= scientific.size() ? plain : scientific);
}

}  // namespace trevnik::platform
