/*
 * Builds the shown text in one pass over the caption, then rewrites the run of spaces at its end.
 */
#include "ui/Captions.h"

namespace trevnik::ui {

std::string shownCaption(std::string_view caption, std::string_view lineBreak)
{
    std::string shown;
    shown.reserve(caption.size() + 8);
    for (std::size_t i = 0; i < caption.size(); ++i) {
        const char c = caption[i];
        if (c == '\r' || c == '\n') {
            shown += lineBreak;
            // Skips the LF of a CR LF pair, so "a\r\n\nb" gets two breaks, not three.
            if (c == '\r' && i + 1 < caption.size() && caption[i + 1] == '\n')
                ++i;
        } else {
            shown += c;
        }
    }
    // Spaces before an inner break stay ordinary.
    std::size_t blanks = 0;
    while (blanks < shown.size() && shown[shown.size() - 1 - blanks] == ' ')
        ++blanks;
    shown.resize(shown.size() - blanks);
    for (std::size_t i = 0; i < blanks; ++i)
        shown += "\u00A0";
    return shown;
}

}  // namespace trevnik::ui
