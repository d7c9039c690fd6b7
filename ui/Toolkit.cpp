/*
 * Reads layout colours, words captions for screen readers, and runs event handlers so that an
 * error ends the program with a message instead of reaching the caller.
 */
#include "ui/Toolkit.h"

#include "platform/Error.h"
#include "platform/Translation.h"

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
    // from_chars stops at the first character that is no hex digit, so ptr short of end means
    // stray text; a missing prefix or a bare "&H" leaves digits empty. "&H0080FF&" gives 0x0080FF:
    // red 255, green 128, blue 0.
    if (digits.empty() || digits.size() > 8 || ec != std::errc() || ptr != end)
        throw platform::Error(platform::ErrorKind::TypeMismatch,
                              "Type mismatch: '" + std::string(text) + "' is not a colour");
    return Colour{value};
}

std::string spokenText(const AccessibleSpec& accessible, std::string_view caption)
{
    std::string spoken(caption);
    for (const SpokenWord& word : accessible.spoken) {
        // An empty word is found everywhere and would keep the loop below running for ever.
        if (word.written.empty())
            continue;
        // The search resumes behind the inserted text, so a said word that contains the written
        // one is not replaced again.
        for (std::size_t at = spoken.find(word.written); at != std::string::npos;
             at = spoken.find(word.written, at + word.said.size()))
            spoken.replace(at, word.written.size(), word.said);
    }
    return spoken;
}

}  // namespace trevnik::ui

namespace trevnik::ui {

bool runHandler(Toolkit& toolkit, const std::function<void()>& handler) noexcept
{
    std::string reason;
    try {
        handler();
        return true;
    } catch (const std::exception& error) {
        reason = error.what();
    } catch (...) {
        reason = platform::tr("An unknown error occurred.");
    }
    try {
        // TRANSLATORS: %1 is what failed, a sentence of its own. The title
        // of the box is the program's name.
        toolkit.messageBox(platform::trFormat("Trevnik has to close because of this error:\n\n%1", reason), "Trevnik",
                           kCriticalStop);
    } catch (...) {
        // Nothing more can be reported; ending is all that is left.
    }
    // Outside the try, so the program ends even when the box could not be shown.
    toolkit.endProgram(1);
    return false;
}

}  // namespace trevnik::ui
