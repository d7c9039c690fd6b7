#include "platform/Convert.h"

#include "platform/Error.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <system_error>

namespace trevnik::platform {
namespace {

bool isBlank(char c) noexcept { return c == ' ' || c == '\t'; }
bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }

// The grammar decides what a number is; from_chars only computes the value,
// because on its own it would also take "inf", "nan" and other forms.
std::optional<double> parseNumber(std::string_view text) noexcept {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;

    std::size_t pos = begin;
    // from_chars takes a '-' but not a '+'.
    const bool negative = pos < end && text[pos] == '-';
    if (pos < end && text[pos] == '+') begin = ++pos;
    else if (negative) ++pos;
    const std::size_t digitsBegin = pos;

    std::size_t digits = 0;
    bool point = false;
    for (; pos < end; ++pos) {
        if (isDigit(text[pos])) ++digits;
        else if (text[pos] == '.' && !point) point = true;
        else break;
    }
    if (digits == 0) return std::nullopt;

    if (pos < end && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        if (pos < end && (text[pos] == '+' || text[pos] == '-')) ++pos;
        std::size_t exponentDigits = 0;
        while (pos < end && isDigit(text[pos])) {
            ++pos;
            ++exponentDigits;
        }
        if (exponentDigits == 0) return std::nullopt;
    }
    if (pos != end) return std::nullopt;

    // Digits alone, as every count in the score file and every answer are:
    // exact in a double when short, and read here without the library's
    // general parser, whose pages a start would otherwise touch.
    if (end - digitsBegin == digits && digits <= 15) {
        double value = 0;
        for (std::size_t i = digitsBegin; i < end; ++i) value = value * 10 + (text[i] - '0');
        return negative ? -value : value;
    }

    double value = 0;
    const char* first = text.data() + begin;
    const char* last = text.data() + end;
    auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ec != std::errc() || ptr != last || !std::isfinite(value)) return std::nullopt;
    return value;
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

bool isNumeric(std::string_view text) noexcept { return parseNumber(text).has_value(); }

namespace {

// A finite, non-zero double's shortest decimal digits that read back to it,
// and the power of ten of the first. printf rounds correctly; its decimal
// point belongs to the locale, so only its digits and exponent are taken.
// Not std::to_chars: that would link in 170 kB of tables and code, which the
// program would carry for texts it almost never writes.
struct Shortest {
    std::string digits;
    int exponent = 0;
};

Shortest shortestDigits(double value) {
    Shortest best;
    for (int precision = 1; precision <= 17; ++precision) {
        char printed[64];
        std::snprintf(printed, sizeof printed, "%.*e", precision - 1, std::fabs(value));
        std::string digits;
        const char* p = printed;
        for (; *p && *p != 'e'; ++p)
            if (isDigit(*p)) digits += *p;
        const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
        const std::string plain = digits.substr(0, 1) + "." + digits.substr(1) + "e" + std::to_string(exponent);
        double back = 0;
        std::from_chars(plain.data(), plain.data() + plain.size(), back);
        best = {digits, exponent};
        if (back == std::fabs(value)) break;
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
    const Shortest s = shortestDigits(value);
    const std::string sign = value < 0 ? "-" : "";
    const int count = static_cast<int>(s.digits.size());
    std::string plain;
    if (s.exponent < 0)
        plain = "0." + std::string(static_cast<std::size_t>(-s.exponent - 1), '0') + s.digits;
    else if (s.exponent + 1 >= count) {
        // A whole number beyond 1e15 is written with all its digits, exactly;
        // as many as the shortest digits padded with zeros would be.
        char whole[320];
        std::snprintf(whole, sizeof whole, "%.0f", std::fabs(value));
        plain = whole;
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
