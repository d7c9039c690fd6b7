/*
 * Turns a hexadecimal colour literal such as "&H00FF00&", whose closing "&" is optional, into a
 * Colour of that number, or throws Error(TypeMismatch).
 */
#include "platform/Toolkit.h"

#include "platform/Error.h"

#include <charconv>

namespace trevnik::ui {

Colour parseColour(std::string_view text)
{
    std::string_view digits = text;
    if (digits.size() >= 2 && (digits.substr(0, 2) == "&H" || digits.substr(0, 2) == "&h"))
        digits.remove_prefix(2);
    else
        digits = {};
    if (!digits.empty() && digits.back() == '&')
        digits.remove_suffix(1);

    std::uint32_t value = 0;
    const char* end = digits.data() + digits.size();
    const auto [ptr, ec] = std::from_chars(digits.data(), end, value, 16);
    // Text without the prefix arrives here empty. from_chars stops at the first character it
    // cannot use, so "&H12G" leaves ptr short of end.
    if (digits.empty() || digits.size() > 8 || ec != std::errc() || ptr != end)
        throw platform::Error(platform::ErrorKind::TypeMismatch,
                              "Type mismatch: '" + std::string(text) + "' is not a colour");
    return Colour{value};
}

}  // namespace trevnik::ui
