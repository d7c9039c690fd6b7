#include "platform/Convert.h"

#include "platform/Error.h"

#include <charconv>
#include <cmath>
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
    if (pos < end && text[pos] == '+') begin = ++pos;
    else if (pos < end && text[pos] == '-') ++pos;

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

std::string numberToText(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    if (value == std::trunc(value) && std::fabs(value) <= 1e15) {
        // Also turns -0 into "0".
        return std::to_string(static_cast<long long>(value));
    }
    char buffer[32];
    // 32 bytes hold any shortest double, so to_chars cannot run out of room.
    char* last = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, last);
}

}  // namespace trevnik::platform
