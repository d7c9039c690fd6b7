// Arbitrary text through the numeric test and the text-to-number conversion,
// which must agree: a text the test calls numeric converts to a finite number,
// and any other raises the type-mismatch error. The verdict and the value are
// checked against the C library's strtod, and every finite number written as
// text reads back to the same value.

#include "platform/Convert.h"
#include "platform/Error.h"
#include "tests/reliability/fuzz/Check.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

using namespace trevnik;
using testing::require;

std::string shown(std::string_view text)
{
    return "'" + std::string(text.substr(0, 60)) + (text.size() > 60 ? "...'" : "'");
}

// The number strtod reads from the whole text without its blanks, when the
// text uses only the characters of a decimal number (strtod alone would also
// take hex forms, "inf" and "nan").
std::optional<double> strtodNumber(std::string_view text)
{
    std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string_view::npos)
        return std::nullopt;
    const std::size_t end = text.find_last_not_of(" \t") + 1;
    const std::string trimmed(text.substr(begin, end - begin));
    if (trimmed.find_first_not_of("0123456789+-.eE") != std::string::npos)
        return std::nullopt;
    errno = 0;
    char* stop = nullptr;
    const double value = std::strtod(trimmed.c_str(), &stop);
    // ERANGE with a value other than 0 is a subnormal number, which a double holds.
    if (stop != trimmed.c_str() + trimmed.size() || !std::isfinite(value) || (errno == ERANGE && value == 0))
        return std::nullopt;
    return value;
}

void checkReadsBack(double value)
{
    const std::string text = platform::numberToText(value);
    require(platform::isNumeric(text), "numberToText wrote " + shown(text) + ", not a number");
    require(platform::textToNumber(text) == value, "numberToText wrote " + shown(text) + ", another value");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const bool numeric = platform::isNumeric(text);
    std::optional<double> converted;
    try {
        converted = platform::textToNumber(text);
    } catch (const platform::Error& error) {
        require(error.kind() == platform::ErrorKind::TypeMismatch, "textToNumber raised another error");
    } catch (...) {
        testing::invariantBroken("textToNumber raised something else than an Error for " + shown(text));
    }
    require(numeric == converted.has_value(),
            "isNumeric says " + std::string(numeric ? "yes" : "no") + " but textToNumber disagrees on " + shown(text));

    const auto expected = strtodNumber(text);
    require(expected.has_value() == numeric, "strtod disagrees on " + shown(text));
    if (converted) {
        require(std::isfinite(*converted), "infinite result for " + shown(text));
        require(*converted == *expected, "strtod reads another value from " + shown(text));
        checkReadsBack(*converted);
    }

    // The same bytes as a double, to reach numbers no short text gives.
    if (size >= sizeof(double)) {
        double value;
        std::memcpy(&value, data, sizeof value);
        if (std::isfinite(value))
            checkReadsBack(value);
    }
    return 0;
}
